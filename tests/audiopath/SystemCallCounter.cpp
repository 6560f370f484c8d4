#include "SystemCallCounter.h"

#include "Sanitizers.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>

namespace
{
thread_local bool counting = false;
thread_local system_call_counter::Counts counts;

template <typename Function>
Function Next (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

void CountLock() noexcept
{
    if (counting)
        ++counts.locks;
}

void CountFile() noexcept
{
    if (counting)
        ++counts.file_calls;
}

void CountHeap() noexcept
{
    if (counting)
        ++counts.heap_calls;
}
} // namespace

namespace system_call_counter
{
void Start() noexcept
{
    counts = {};
    counting = true;
}

Counts Stop() noexcept
{
    counting = false;
    return counts;
}
} // namespace system_call_counter

#if defined(ZELTH_SANITIZER_OWNS_THE_HEAP)
// The sanitizer's run-time owns malloc and free (it checks every block on its way back): a
// replacement of either would hand it blocks it never gave out, before main already. It
// calls a hook of ours at every allocation instead (ThreadSanitizer not at aligned ones, see below).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));

namespace
{
void CountAllocation (const volatile void*, size_t) noexcept
{
    CountHeap();
}

void IgnoreFree (const volatile void*) noexcept {}

// The run-time takes a pair or nothing.
[[maybe_unused]] const bool heap_hooked = __sanitizer_install_malloc_and_free_hooks (CountAllocation, IgnoreFree) != 0;
} // namespace
#endif

extern "C"
{
#if ! defined(ZELTH_SANITIZER_OWNS_THE_HEAP)
// glibc's own entry points: dlsym may itself allocate, so the heap functions cannot look
// their next definition up the way the others do.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    CountHeap();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    CountHeap();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    CountHeap();
    return __libc_realloc (p, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    CountHeap();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** p, size_t alignment, size_t size)
{
    CountHeap();
    *p = __libc_memalign (alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}
#elif defined(ZELTH_THREAD_SANITIZER)
// ThreadSanitizer calls the hook for malloc, calloc and realloc only: the aligned allocations
// are counted on their way to its own functions, which then take and free the memory.
void* aligned_alloc (size_t alignment, size_t size)
{
    CountHeap();
    static auto next = Next<void* (*) (size_t, size_t)> ("aligned_alloc");
    return next (alignment, size);
}

int posix_memalign (void** p, size_t alignment, size_t size)
{
    CountHeap();
    static auto next = Next<int (*) (void**, size_t, size_t)> ("posix_memalign");
    return next (p, alignment, size);
}
#endif

int pthread_mutex_lock (pthread_mutex_t* m)
{
    CountLock();
    static auto next = Next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    return next (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    CountLock();
    static auto next = Next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    return next (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    CountLock();
    static auto next = Next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    return next (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    CountLock();
    static auto next = Next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    return next (l);
}

int open (const char* path, int flags, ...)
{
    CountFile();
    va_list args;
    va_start (args, flags);
    const auto mode = static_cast<mode_t> (va_arg (args, int));
    va_end (args);
    static auto next = Next<int (*) (const char*, int, ...)> ("open");
    return next (path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    CountFile();
    va_list args;
    va_start (args, flags);
    const auto mode = static_cast<mode_t> (va_arg (args, int));
    va_end (args);
    static auto next = Next<int (*) (const char*, int, ...)> ("open64");
    return next (path, flags, mode);
}

FILE* fopen (const char* path, const char* mode)
{
    CountFile();
    static auto next = Next<FILE* (*) (const char*, const char*)> ("fopen");
    return next (path, mode);
}

FILE* fopen64 (const char* path, const char* mode)
{
    CountFile();
    static auto next = Next<FILE* (*) (const char*, const char*)> ("fopen64");
    return next (path, mode);
}

int stat (const char* path, struct stat* buffer)
{
    CountFile();
    static auto next = Next<int (*) (const char*, struct stat*)> ("stat");
    return next (path, buffer);
}

int stat64 (const char* path, struct stat64* buffer)
{
    CountFile();
    static auto next = Next<int (*) (const char*, struct stat64*)> ("stat64");
    return next (path, buffer);
}

int access (const char* path, int mode)
{
    CountFile();
    static auto next = Next<int (*) (const char*, int)> ("access");
    return next (path, mode);
}

int mkdir (const char* path, mode_t mode)
{
    CountFile();
    static auto next = Next<int (*) (const char*, mode_t)> ("mkdir");
    return next (path, mode);
}
}
