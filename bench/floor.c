/* The floors the benchmark compares optswitch against, in plain C with nothing of optswitch linked
 * in: the same system calls a durable atomic replacement needs, and no more.
 * Usage: bench_floor copy-rename FILE TARGET   FILE copied to a new file beside TARGET, the copy
 *                                              synced, renamed over TARGET, the folder synced
 *        bench_floor copy-rename-all ROOT      the same for every ROOT/NAME/NAME.PLR, each onto itself
 *        bench_floor copy-rename-all-batched ROOT   the same, but every folder synced once after
 *                                              the last rename: each file is still replaced
 *                                              atomically and all are on disk when it returns
 *        bench_floor read-all ROOT             reads every ROOT/NAME/NAME.PLR and counts its lines
 *        bench_floor start                     prints one line and exits: a process's start-up */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BufferSize = 1 << 20 };
static char buffer[BufferSize];

static int SyncFolderOf(const char* path)
{
    char folder[4096];
    const char* slash = strrchr(path, '/');
    if (!slash)
        strcpy(folder, ".");
    else
        snprintf(folder, sizeof folder, "%.*s", (int)(slash - path + 1), path);
    const int directory = open(folder, O_RDONLY | O_DIRECTORY);
    if (directory < 0)
        return -1;
    const int result = fsync(directory);
    return close(directory) != 0 ? -1 : result;
}

/* Copies FROM into a new file beside TARGET, syncs the copy and renames it over TARGET; the
 * folder is left to the caller. */
static int CopySyncRename(const char* from, const char* target)
{
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.copy", target);
    const int in = open(from, O_RDONLY);
    const int out = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        return -1;
    ssize_t count;
    while ((count = read(in, buffer, BufferSize)) > 0)
        if (write(out, buffer, (size_t)count) != count)
            return -1;
    if (count < 0 || fsync(out) != 0 || close(out) != 0 || close(in) != 0)
        return -1;
    return rename(temporary, target);
}

static int CopyRename(const char* from, const char* target)
{
    if (CopySyncRename(from, target) != 0)
        return -1;
    return SyncFolderOf(target);
}

static long CountLines(const char* path)
{
    const int in = open(path, O_RDONLY);
    if (in < 0)
        return -1;
    long lines = 0;
    ssize_t count;
    while ((count = read(in, buffer, BufferSize)) > 0)
        for (const char* at = buffer; (at = memchr(at, '\n', (size_t)(buffer + count - at))) != NULL; ++at)
            ++lines;
    close(in);
    return count < 0 ? -1 : lines;
}

/* Calls `each` on ROOT/NAME/NAME.PLR for every folder NAME in ROOT. */
static int ForEachProfile(const char* root, int (*each)(const char* path))
{
    DIR* folder = opendir(root);
    if (!folder)
        return -1;
    const struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char path[4096];
        snprintf(path, sizeof path, "%s/%s/%s.PLR", root, entry->d_name, entry->d_name);
        if (each(path) != 0) {
            closedir(folder);
            return -1;
        }
    }
    return closedir(folder);
}

static int CopyRenameOntoItself(const char* path)
{
    return CopyRename(path, path);
}

/* The batched variant: copies synced and renamed first, then each folder synced. */
static int CopyRenameUnsynced(const char* path)
{
    return CopySyncRename(path, path);
}

static long totalLines;

static int AddLines(const char* path)
{
    const long lines = CountLines(path);
    totalLines += lines;
    return lines < 0 ? -1 : 0;
}

int main(int argc, char* argv[])
{
    if (argc == 4 && strcmp(argv[1], "copy-rename") == 0)
        return CopyRename(argv[2], argv[3]) == 0 ? 0 : 1;
    if (argc == 3 && strcmp(argv[1], "copy-rename-all") == 0)
        return ForEachProfile(argv[2], CopyRenameOntoItself) == 0 ? 0 : 1;
    if (argc == 3 && strcmp(argv[1], "copy-rename-all-batched") == 0)
        return ForEachProfile(argv[2], CopyRenameUnsynced) == 0 && ForEachProfile(argv[2], SyncFolderOf) == 0 ? 0 : 1;
    if (argc == 3 && strcmp(argv[1], "read-all") == 0) {
        if (ForEachProfile(argv[2], AddLines) != 0)
            return 1;
        printf("%ld\n", totalLines);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "start") == 0) {
        puts("usage: bench_floor copy-rename FILE TARGET | copy-rename-all[-batched] ROOT | read-all ROOT | start");
        return 0;
    }
    fprintf(stderr, "usage: bench_floor copy-rename FILE TARGET | copy-rename-all[-batched] ROOT | read-all ROOT | start\n");
    return 2;
}
