// The program the tests' shared precompiled header is built with; it is never run.
int main()
{
    return 0;
}
