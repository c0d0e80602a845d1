// The one source of the test targets that compile the shared precompiled headers.
int main()
{
    return 0;
}
