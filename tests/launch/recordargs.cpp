// Stand-in for the external editor and the second instance. Each run writes
// its working directory and then its arguments, one per line, to a file of
// its own in the folder named by MORFIND_RECORD_DIR; the file appears under
// its final name only when complete.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *dir = std::getenv("MORFIND_RECORD_DIR");
    if (!dir)
        return 2;
    const std::string base = std::string(dir) + "/" + std::to_string(getpid());
    const std::string partial = base + ".part";
    std::FILE *out = std::fopen(partial.c_str(), "w");
    if (!out)
        return 3;
    char cwd[4096];
    std::fprintf(out, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return std::rename(partial.c_str(), (base + ".txt").c_str()) == 0 ? 0 : 4;
}
