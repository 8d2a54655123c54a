// The quest engine's entry point makes its namespace on the state it declares into.
#include <gtest/gtest.h>

#include "bindings/qe/bind_qe.h"
#include "lua/lua.h"

TEST(BindQuestEngineToLua, MakesTheQeNamespace)
{
    qz::lua::CLua host("bindqe", false);
    qe::BindQuestEngineToLua(host);
    EXPECT_TRUE(host.Run(std::string("assert(type(qe) == 'table')")));
}
