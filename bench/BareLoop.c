/* tarvex_bench_bare: the ceiling of the workers' copy design, with nothing around it: one
 * 64 KiB buffer, one read(2) then one write(2) per block, the same files opened and closed in
 * the same order as the workers do, no locks, no hints, no messages.
 *
 *   tarvex_bench_bare split SOURCE BASE CHIPS BLOCKS_PER_CHIP   writes BASE.D01 .. and BASE.DQK
 *   tarvex_bench_bare merge BASE CHIPS OUTPUT                    joins BASE.D01 .. into OUTPUT
 *
 * Prints copy_ns=N (open of the first file to close of the last). Exit status 0 on success. */

#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define BLOCK 65536

static long long now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int fail(const char* what, const char* path)
{
    fprintf(stderr, "%s %s: %s\n", what, path, strerror(errno));
    return 1;
}

/* One write per block, as the workers do; a short write is finished, not counted as a block. */
static int write_all(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

static int split(const char* source, const char* base, unsigned chips, unsigned blocks_per_chip)
{
    unsigned char* buf = aligned_alloc(4096, BLOCK);
    char path[4200];
    if (!buf) return 1;
    long long t0 = now_ns();
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail("open", source);
    for (unsigned i = 1; i <= chips; ++i) {
        snprintf(path, sizeof path, "%s.D%02u", base, i);
        int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) return fail("create", path);
        for (unsigned j = 0; j < blocks_per_chip; ++j) {
            ssize_t n = read(in, buf, BLOCK);
            if (n < 0) return fail("read", source);
            if (n == 0) break;
            if (write_all(out, buf, (size_t)n) != 0) return fail("write", path);
            if (n < BLOCK) break;
        }
        if (close(out) != 0) return fail("close", path);
    }
    close(in);
    snprintf(path, sizeof path, "%s.DQK", base);
    int hdr = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (hdr < 0) return fail("create", path);
    unsigned char count[4] = {(unsigned char)chips, (unsigned char)(chips >> 8), (unsigned char)(chips >> 16),
                              (unsigned char)(chips >> 24)};
    if (write_all(hdr, count, 4) != 0 || close(hdr) != 0) return fail("write", path);
    printf("copy_ns=%lld\n", now_ns() - t0);
    free(buf);
    return 0;
}

static int merge(const char* base, unsigned chips, const char* output)
{
    unsigned char* buf = aligned_alloc(4096, BLOCK);
    char path[4200];
    if (!buf) return 1;
    long long t0 = now_ns();
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) return fail("create", output);
    for (unsigned i = 1; i <= chips; ++i) {
        snprintf(path, sizeof path, "%s.D%02u", base, i);
        int in = open(path, O_RDONLY | O_CLOEXEC);
        if (in < 0) return fail("open", path);
        for (;;) {
            ssize_t n = read(in, buf, BLOCK);
            if (n < 0) return fail("read", path);
            if (n == 0) break;
            if (write_all(out, buf, (size_t)n) != 0) return fail("write", output);
            if (n < BLOCK) break;
        }
        close(in);
    }
    if (close(out) != 0) return fail("close", output);
    printf("copy_ns=%lld\n", now_ns() - t0);
    free(buf);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 6 && strcmp(argv[1], "split") == 0)
        return split(argv[2], argv[3], (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]));
    if (argc == 5 && strcmp(argv[1], "merge") == 0) return merge(argv[2], (unsigned)atoi(argv[3]), argv[4]);
    fprintf(stderr, "usage: %s split SOURCE BASE CHIPS BLOCKS_PER_CHIP | merge BASE CHIPS OUTPUT\n", argv[0]);
    return 2;
}
