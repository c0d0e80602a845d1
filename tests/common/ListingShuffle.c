/* Folders listed in another order: loaded before the C library (LD_PRELOAD), this hands out every
 * folder's entries in an order of its own instead of the file system's, so that a test can show
 * that what a program makes of a tree does not depend on the order in which folders are listed.
 *
 *     PURGO_LISTING_SHUFFLE=<seed> LD_PRELOAD=<this library> program …
 *
 * The order is the entries sorted by a hash of their names and the seed: the same seed gives the
 * same order on every run, another seed another one; seed 0 (or no variable) leaves the listings
 * alone. It covers readdir and readdir64 (what the C library's and Qt's folder walks call) and the
 * getdents64 system call, by the C library's wrapper or by syscall(): each folder is read whole
 * on its first read and handed out from there, from its start again after a seek to 0. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct linux_dirent64_record {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

static uint64_t shuffle_seed(void)
{
    static int read_once = 0;
    static uint64_t seed = 0;
    if (!read_once) {
        const char *text = getenv("PURGO_LISTING_SHUFFLE");
        seed = text ? strtoull(text, NULL, 10) : 0;
        read_once = 1;
    }
    return seed;
}

static uint64_t name_rank(const char *name)
{
    uint64_t hash = 1469598103934665603ull ^ (shuffle_seed() * 1099511628211ull);
    for (const unsigned char *at = (const unsigned char *)name; *at; ++at) {
        hash ^= *at;
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 32;
    return hash;
}

/* One folder read whole: its records (each a copy of what the system gave) in the new order. */
struct listing {
    char **records;
    size_t count;
    size_t next;
};

static int by_rank(const void *left, const void *right)
{
    const char *a = *(char *const *)left;
    const char *b = *(char *const *)right;
    const char *name_a = a + sizeof(size_t);
    const char *name_b = b + sizeof(size_t);
    const uint64_t rank_a = name_rank(name_a);
    const uint64_t rank_b = name_rank(name_b);
    if (rank_a != rank_b)
        return rank_a < rank_b ? -1 : 1;
    return strcmp(name_a, name_b);
}

static void free_listing(struct listing *listing)
{
    for (size_t i = 0; i < listing->count; ++i)
        free(listing->records[i]);
    free(listing->records);
    memset(listing, 0, sizeof *listing);
}

/* Each record is kept as [size_t offset of the record][the name][padding][record]: the name first,
 * so that the sort finds it whatever the record's layout, and the record at an offset aligned as
 * malloc aligns, since the callers read its fields in place as the system's own records. */
static int keep_record(struct listing *listing, const char *name, const void *record, size_t length)
{
    const size_t name_length = strlen(name) + 1;
    const size_t align = _Alignof(max_align_t);
    const size_t record_offset = (sizeof(size_t) + name_length + align - 1) / align * align;
    char *kept = malloc(record_offset + length);
    char **grown = realloc(listing->records, (listing->count + 1) * sizeof *grown);
    if (!kept || !grown) {
        free(kept);
        if (grown)
            listing->records = grown;
        return -1;
    }
    listing->records = grown;
    memcpy(kept, &record_offset, sizeof(size_t));
    memcpy(kept + sizeof(size_t), name, name_length);
    memcpy(kept + record_offset, record, length);
    listing->records[listing->count++] = kept;
    return 0;
}

static void *record_of(const char *kept)
{
    size_t record_offset;
    memcpy(&record_offset, kept, sizeof(size_t));
    return (void *)(kept + record_offset);
}

/* ---- readdir and readdir64 ---- */

struct stream_state {
    DIR *dir;
    struct listing listing;
    struct stream_state *next;
};
static struct stream_state *g_streams = NULL;

typedef struct dirent *(*readdir_fn)(DIR *);
typedef struct dirent64 *(*readdir64_fn)(DIR *);
typedef int (*closedir_fn)(DIR *);
typedef void (*rewinddir_fn)(DIR *);

static struct stream_state *stream_for(DIR *dir, int create)
{
    for (struct stream_state *state = g_streams; state; state = state->next) {
        if (state->dir == dir)
            return state;
    }
    if (!create)
        return NULL;
    struct stream_state *state = calloc(1, sizeof *state);
    if (!state)
        return NULL;
    state->dir = dir;
    state->next = g_streams;
    g_streams = state;
    return state;
}

static void drop_stream(DIR *dir)
{
    for (struct stream_state **at = &g_streams; *at; at = &(*at)->next) {
        if ((*at)->dir == dir) {
            struct stream_state *gone = *at;
            *at = gone->next;
            free_listing(&gone->listing);
            free(gone);
            return;
        }
    }
}

/* The next entry of the stream in the new order; the first call reads the folder whole. `wide`
 * picks readdir64's records. */
static void *shuffled_entry(DIR *dir, int wide)
{
    static readdir_fn real_readdir = NULL;
    static readdir64_fn real_readdir64 = NULL;
    if (!real_readdir)
        real_readdir = (readdir_fn)dlsym(RTLD_NEXT, "readdir");
    if (!real_readdir64)
        real_readdir64 = (readdir64_fn)dlsym(RTLD_NEXT, "readdir64");
    if (shuffle_seed() == 0)
        return wide ? (void *)real_readdir64(dir) : (void *)real_readdir(dir);

    pthread_mutex_lock(&g_lock);
    struct stream_state *state = stream_for(dir, 0);
    if (!state) {
        state = stream_for(dir, 1);
        if (state) {
            const int saved = errno;
            for (;;) {
                if (wide) {
                    const struct dirent64 *entry = real_readdir64(dir);
                    if (!entry)
                        break;
                    keep_record(&state->listing, entry->d_name, entry, entry->d_reclen > sizeof *entry ? entry->d_reclen : sizeof *entry);
                } else {
                    const struct dirent *entry = real_readdir(dir);
                    if (!entry)
                        break;
                    keep_record(&state->listing, entry->d_name, entry, entry->d_reclen > sizeof *entry ? entry->d_reclen : sizeof *entry);
                }
            }
            qsort(state->listing.records, state->listing.count, sizeof(char *), by_rank);
            errno = saved;
        }
    }
    void *answer = NULL;
    if (state && state->listing.next < state->listing.count)
        answer = record_of(state->listing.records[state->listing.next++]);
    pthread_mutex_unlock(&g_lock);
    return answer;
}

struct dirent *readdir(DIR *dir)
{
    return (struct dirent *)shuffled_entry(dir, 0);
}

struct dirent64 *readdir64(DIR *dir)
{
    return (struct dirent64 *)shuffled_entry(dir, 1);
}

void rewinddir(DIR *dir)
{
    static rewinddir_fn real_rewinddir = NULL;
    if (!real_rewinddir)
        real_rewinddir = (rewinddir_fn)dlsym(RTLD_NEXT, "rewinddir");
    pthread_mutex_lock(&g_lock);
    drop_stream(dir);
    pthread_mutex_unlock(&g_lock);
    real_rewinddir(dir);
}

int closedir(DIR *dir)
{
    static closedir_fn real_closedir = NULL;
    if (!real_closedir)
        real_closedir = (closedir_fn)dlsym(RTLD_NEXT, "closedir");
    pthread_mutex_lock(&g_lock);
    drop_stream(dir);
    pthread_mutex_unlock(&g_lock);
    return real_closedir(dir);
}

/* ---- getdents64 ---- */

struct descriptor_state {
    int fd;
    dev_t device;
    ino_t inode;
    struct listing listing;
    struct descriptor_state *next;
};
static struct descriptor_state *g_descriptors = NULL;

typedef long (*syscall_fn)(long, ...);

static syscall_fn real_syscall(void)
{
    static syscall_fn real = NULL;
    if (!real)
        real = (syscall_fn)dlsym(RTLD_NEXT, "syscall");
    return real;
}

static void drop_descriptor(struct descriptor_state **at)
{
    struct descriptor_state *gone = *at;
    *at = gone->next;
    free_listing(&gone->listing);
    free(gone);
}

static long shuffled_getdents64(int fd, char *buffer, size_t size)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return real_syscall()(SYS_getdents64, (long)fd, (long)buffer, (long)size);
    pthread_mutex_lock(&g_lock);
    struct descriptor_state **at = &g_descriptors;
    for (; *at; at = &(*at)->next) {
        if ((*at)->fd == fd)
            break;
    }
    /* Another folder on a reused descriptor, or the same one seeked back to its start. */
    if (*at && ((*at)->device != status.st_dev || (*at)->inode != status.st_ino || lseek(fd, 0, SEEK_CUR) == 0))
        drop_descriptor(at);
    if (!*at) {
        struct descriptor_state *state = calloc(1, sizeof *state);
        if (!state) {
            pthread_mutex_unlock(&g_lock);
            errno = ENOMEM;
            return -1;
        }
        state->fd = fd;
        state->device = status.st_dev;
        state->inode = status.st_ino;
        char chunk[32768];
        for (;;) {
            const long read = real_syscall()(SYS_getdents64, (long)fd, (long)chunk, (long)sizeof chunk);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0) {
                const int failure = errno;
                free_listing(&state->listing);
                free(state);
                pthread_mutex_unlock(&g_lock);
                errno = failure;
                return -1;
            }
            if (read == 0)
                break;
            for (long offset = 0; offset < read;) {
                const struct linux_dirent64_record *entry = (const struct linux_dirent64_record *)(chunk + offset);
                if (entry->d_reclen == 0)
                    break;
                keep_record(&state->listing, entry->d_name, entry, entry->d_reclen);
                offset += entry->d_reclen;
            }
        }
        qsort(state->listing.records, state->listing.count, sizeof(char *), by_rank);
        state->next = g_descriptors;
        g_descriptors = state;
        at = &g_descriptors;
    }
    struct descriptor_state *state = *at;
    size_t filled = 0;
    while (state->listing.next < state->listing.count) {
        const struct linux_dirent64_record *entry = record_of(state->listing.records[state->listing.next]);
        if (filled + entry->d_reclen > size)
            break;
        memcpy(buffer + filled, entry, entry->d_reclen);
        filled += entry->d_reclen;
        ++state->listing.next;
    }
    if (filled == 0 && state->listing.next < state->listing.count) {
        pthread_mutex_unlock(&g_lock);
        errno = EINVAL;
        return -1;
    }
    /* Read to its end: the next read starts again from the system's answer. */
    if (filled == 0)
        drop_descriptor(at);
    pthread_mutex_unlock(&g_lock);
    return (long)filled;
}

long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(arguments, long);
    va_end(arguments);
    if (number == SYS_getdents64 && shuffle_seed() != 0)
        return shuffled_getdents64((int)a[0], (char *)a[1], (size_t)a[2]);
    return real_syscall()(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

ssize_t getdents64(int fd, void *buffer, size_t size)
{
    if (shuffle_seed() != 0)
        return shuffled_getdents64(fd, buffer, size);
    return real_syscall()(SYS_getdents64, (long)fd, (long)buffer, (long)size);
}
