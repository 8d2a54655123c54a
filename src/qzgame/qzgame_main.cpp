#include "qzgame/entry.h"

int main(int argc, char** argv)
{
    return qz::platform::GameMain(qz::platform::JoinArguments(argc, argv));
}
