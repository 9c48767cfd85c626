// Stands in for the user's browser in tests: the shell runs it with the address
// and a log file, and it appends the address to the log as one line.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::FILE* log = std::fopen(argv[2], "ab");
    if (!log)
        return 1;
    std::fprintf(log, "%s\n", argv[1]);
    std::fclose(log);
    return 0;
}
