// Frames to a surface through wl_shm buffers in memfd memory. The buffers hold our pixels as
// they are (XRGB8888 is 0x00RRGGBB in native order), so the renderer draws straight into one
// while the compositor reads another; a buffer is drawn into again only once the compositor
// has released it.
#include "wayland/wayland.h"

#include "raster/gdi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform::waylandBackend {

namespace {

// How long a frame waits for the compositor to release a buffer before it is dropped (or, for
// the next frame's drawing, drawn into memory of its own).
constexpr int releaseWaitMs = 50;

void onRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}

const wl_buffer_listener bufferListener = {onRelease};

void destroyBuffer(Buffer& b) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    b = Buffer{}; // the mapping goes when no surface draws into it any more
}

// A buffer of W x H in a memfd of its own; false when the memory cannot be had.
bool makeBuffer(Buffer& b, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    const size_t stride = size_t(width) * 4, bytes = stride * size_t(height);
    const int fd = memfd_create("qzsaver-frame", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(wl.shm, fd, int32_t(bytes));
    b.buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool); // the buffer keeps what it needs of the pool
    close(fd);
    wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    b.memory = std::shared_ptr<void>(memory, [bytes](void* m) { munmap(m, bytes); });
    b.pixels = static_cast<uint32_t*>(memory);
    b.width = width, b.height = height;
    b.busy = false;
    return true;
}

// Nobody reads it and nobody draws into it: the compositor has released it and no surface
// holds its memory.
bool isFree(const Buffer& b) {
    return b.buffer && !b.busy && b.memory.use_count() == 1;
}

// A free buffer of W x H: an existing one, a new one in an empty slot, or one of another size
// made anew; else null.
Buffer* findFree(Output& o, int width, int height) {
    for (Buffer& b : o.buffers)
        if (isFree(b) && b.width == width && b.height == height) return &b;
    for (Buffer& b : o.buffers)
        if (!b.buffer) return makeBuffer(b, width, height) ? &b : nullptr;
    for (Buffer& b : o.buffers)
        if (isFree(b)) {
            destroyBuffer(b);
            return makeBuffer(b, width, height) ? &b : nullptr;
        }
    return nullptr;
}

// As findFree, waiting a little for the compositor to release one.
Buffer* awaitFree(Output& o, int width, int height) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(releaseWaitMs);
    for (;;) {
        if (!o.surface) return nullptr; // taken down while we waited
        if (Buffer* b = findFree(o, width, height)) return b;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return nullptr;
        dispatch(int(left));
    }
}

// The buffer SURFACE draws into, or null when it draws into memory of its own.
Buffer* bufferHolding(Output& o, const Surface& surface) {
    for (Buffer& b : o.buffers)
        if (b.buffer && b.pixels == surface.pixels.data() && b.width == surface.width &&
            b.height == surface.height)
            return &b;
    return nullptr;
}

void copyInto(Buffer& b, const Surface& surface) {
    std::memcpy(b.pixels, surface.pixels.data(), size_t(b.width) * size_t(b.height) * 4);
}

// Attaches B and commits: the frame is shown as a whole at the compositor's next repaint.
void show(Output& o, Buffer& b) {
    fitBuffer(o, b.width, b.height);
    wl_surface_attach(o.surface, b.buffer, 0, 0);
    if (wl.compositorVersion >= 4)
        wl_surface_damage_buffer(o.surface, 0, 0, b.width, b.height);
    else
        wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    askFrameCallback(o);
    wl_surface_commit(o.surface);
    b.busy = true;
    o.shown = true;
    wl_display_flush(wl.display);
}

// SURFACE draws its next frame into a free buffer; with none to be had, into memory of its
// own, never into one the compositor may read.
void lendNext(Output& o, Surface& surface) {
    const size_t count = size_t(surface.width) * size_t(surface.height);
    if (Buffer* next = awaitFree(o, surface.width, surface.height)) {
        surface.pixels.borrow(next->memory, next->pixels, count);
        return;
    }
    if (surface.pixels.borrowed()) surface.pixels.assign(count, 0);
}

} // namespace

void presentOn(Output& o, Surface& surface) {
    if (!readyForFrame(o) || surface.width <= 0 || surface.height <= 0) return;
    Buffer* b = bufferHolding(o, surface);
    if (!b) {
        b = awaitFree(o, surface.width, surface.height);
        if (!b) return; // every buffer still in use: this frame is dropped
        copyInto(*b, surface);
    }
    show(o, *b);
    lendNext(o, surface);
}

void presentBlack(Output& o) {
    int width, height;
    deviceSize(o, width, height);
    Buffer* b = findFree(o, width, height);
    if (!b) return;
    std::memset(b->pixels, 0, size_t(width) * size_t(height) * 4);
    show(o, *b);
}

void freeBuffers(Output& o) {
    for (Buffer& b : o.buffers)
        destroyBuffer(b);
}

} // namespace platform::waylandBackend
