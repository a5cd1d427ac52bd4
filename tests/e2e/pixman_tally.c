// Preloaded into a compositor that draws with pixman (wlroots' pixman renderer, as sway
// headless with WLR_RENDERER=pixman): counts, per frame it draws, the pixels it copies
// from pictures (clients' buffers) and the pixels it fills with a colour. That is the
// compositor's share of what a client's damage costs, whatever its rules for damage.
//
//   LD_PRELOAD=pixman_tally.so BW_PIXMAN_TALLY=FILE sway ...
//
// Only the process named sway counts (its children, Xwayland among them, inherit the
// preload). FILE holds six little-endian 64-bit counters, kept up to date in shared memory and
// read at any time: frames, copied pixels, filled pixels, copy calls, fill calls, and
// frames that copied anything. A frame is a burst of drawing: calls less than 4 ms apart.
//
// Built without pixman's headers (the compositor's library is all it needs at run
// time): the few declarations below follow pixman's stable ABI.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct { int32_t x1, y1, x2, y2; } box32;
typedef struct { long size; long numRects; } region_data;
typedef struct { box32 extents; region_data* data; } region32;  // pixman_region32_t
typedef struct image image;                                     // pixman_image_t

enum { kFrames, kCopied, kFilled, kCopyCalls, kFillCalls, kCopyFrames, kCounters };
static uint64_t* counters;
static uint64_t lastCallNs;
static int frameCopied;

// Each image's clip region, as the renderer last set it (a few images at most: the
// output's buffers).
enum { kClips = 16 };
static struct { image* owner; region32 region; int set; } clips[kClips];

static void (*regionInit)(region32*);
static int (*regionCopy)(region32*, const region32*);
static void (*regionFini)(region32*);
static int (*regionIntersectRect)(region32*, const region32*, int, int, unsigned, unsigned);
static box32* (*regionRectangles)(const region32*, int*);
static int (*realSetClip)(image*, const region32*);
static void (*realComposite)(int, image*, image*, image*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t);
static uint32_t* (*imageData)(image*);
static int (*imageWidth)(image*);
static int (*imageHeight)(image*);

static void* need(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) found = dlsym(RTLD_DEFAULT, name);
    if (!found) abort();
    return found;
}

static void setUp(void) {
    if (realComposite) return;
    regionInit = need("pixman_region32_init");
    regionCopy = need("pixman_region32_copy");
    regionFini = need("pixman_region32_fini");
    regionIntersectRect = need("pixman_region32_intersect_rect");
    regionRectangles = need("pixman_region32_rectangles");
    realSetClip = need("pixman_image_set_clip_region32");
    imageData = need("pixman_image_get_data");
    imageWidth = need("pixman_image_get_width");
    imageHeight = need("pixman_image_get_height");
    const char* path = getenv("BW_PIXMAN_TALLY");
    if (path && strcmp(program_invocation_short_name, "sway") == 0) {
        const int fd = open(path, O_RDWR | O_CREAT, 0644);
        if (fd >= 0 && ftruncate(fd, kCounters * sizeof(uint64_t)) == 0) {
            void* mapped = mmap(NULL, kCounters * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (mapped != MAP_FAILED) counters = mapped;
        }
        if (fd >= 0) close(fd);
    }
    realComposite = need("pixman_image_composite32");
}

static uint64_t nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

int pixman_image_set_clip_region32(image* target, const region32* region) {
    setUp();
    int slot = -1;
    for (int i = 0; i < kClips; ++i) {
        if (clips[i].owner == target) slot = i;
        if (slot < 0 && !clips[i].owner) slot = i;
    }
    if (slot >= 0) {
        if (clips[slot].set) regionFini(&clips[slot].region);
        clips[slot].owner = region ? target : NULL;
        clips[slot].set = region != NULL;
        if (region) {
            regionInit(&clips[slot].region);
            regionCopy(&clips[slot].region, region);
        }
    }
    return realSetClip(target, region);
}

// Pixels of the destination rectangle that the clip lets through, within the image.
static uint64_t drawnPixels(image* target, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t x1 = x < 0 ? 0 : x, y1 = y < 0 ? 0 : y;
    int32_t x2 = x + width, y2 = y + height;
    if (x2 > imageWidth(target)) x2 = imageWidth(target);
    if (y2 > imageHeight(target)) y2 = imageHeight(target);
    if (x2 <= x1 || y2 <= y1) return 0;
    for (int i = 0; i < kClips; ++i) {
        if (clips[i].owner != target || !clips[i].set) continue;
        region32 within;
        regionInit(&within);
        regionIntersectRect(&within, &clips[i].region, x1, y1, (unsigned)(x2 - x1), (unsigned)(y2 - y1));
        int count = 0;
        const box32* boxes = regionRectangles(&within, &count);
        uint64_t area = 0;
        for (int k = 0; k < count; ++k) area += (uint64_t)(boxes[k].x2 - boxes[k].x1) * (uint64_t)(boxes[k].y2 - boxes[k].y1);
        regionFini(&within);
        return area;
    }
    return (uint64_t)(x2 - x1) * (uint64_t)(y2 - y1);
}

void pixman_image_composite32(int op, image* source, image* mask, image* target, int32_t sourceX, int32_t sourceY,
                              int32_t maskX, int32_t maskY, int32_t targetX, int32_t targetY, int32_t width,
                              int32_t height) {
    setUp();
    if (counters) {
        const uint64_t start = nowNs();
        if (start - lastCallNs > 4000000u) {
            ++counters[kFrames];
            frameCopied = 0;
        }
        const uint64_t pixels = drawnPixels(target, targetX, targetY, width, height);
        // A solid colour has no pixels of its own: that is a fill.
        if (imageData(source)) {
            counters[kCopied] += pixels;
            ++counters[kCopyCalls];
            if (!frameCopied && pixels > 0) {
                frameCopied = 1;
                ++counters[kCopyFrames];
            }
        } else {
            counters[kFilled] += pixels;
            ++counters[kFillCalls];
        }
    }
    realComposite(op, source, mask, target, sourceX, sourceY, maskX, maskY, targetX, targetY, width, height);
    lastCallNs = nowNs();
}
