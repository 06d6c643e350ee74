// SPDX-License-Identifier: MIT
#include "capture.h"

#include "dmabuf_layout.h"
#include "frame.h"
#include "pipewire_loop.h"

#include <linux/dma-buf.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace screen::cast {
namespace {

// Room for the cursor metadata with its bitmap: mutter offers a fixed 384 × 384 bitmap, and a
// size range that leaves it out makes PipeWire drop the cursor metadata without a word.
constexpr int cursorMetaSize(int side) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// Twenty frames a second at most: the window samples twenty times a second.
constexpr std::uint32_t framesPerSecond = 20;

// What the watch over the streams allows, checked once a second on PipeWire's thread: a round
// trip to PipeWire, a stream that was unlinked coming back (the session manager restarting),
// and the first frame once the pointer has been reported. A still screen sends no frames, and
// a stream may start without one, but the desktop's sharing dialog or notice changes the screen
// as the sharing starts.
using Clock = std::chrono::steady_clock;
constexpr auto watchEvery = std::chrono::seconds(1);
constexpr auto answerWithin = std::chrono::seconds(3);
constexpr auto backWithin = std::chrono::seconds(3);
constexpr auto firstFrameWithin = std::chrono::seconds(5);

struct Stream {
    Capture::Streams* owner = nullptr;
    Monitor monitor;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    std::size_t index = 0; // in the owner's streams and reports
    // Negotiated on PipeWire's thread; the format is only read there.
    std::uint32_t format = 0;
    // Whether DMA-BUFs are still offered: not once one could not be mapped.
    bool dmabufs = true;
    bool unmappable = false;
    // Published under the owner's mutex: the frames' size, read by the services' tick.
    int width = 0;
    int height = 0;
    // Also under the owner's mutex. The newest buffer with pixels stays dequeued, so that
    // its pixels stay put until a newer one replaces it: no copy of the frame.
    pw_buffer* held = nullptr;
    std::optional<Frame> frame;
    // On PipeWire's thread only.
    bool streaming = false;
    std::optional<Clock::time_point> pausedSince;
    std::optional<Clock::time_point> pointerSince; // the first report of the pointer
    bool framed = false;
};

} // namespace

struct Capture::Streams {
    std::unique_ptr<pipewire::Connection> pipewire;
    spa_hook coreListener{};
    pw_registry* registry = nullptr;
    spa_hook registryListener{};
    spa_source* watch = nullptr;
    // The round trip under way, on PipeWire's thread.
    std::optional<int> syncing;
    Clock::time_point syncedAt{};
    bool noFramesSaid = false;
    std::vector<std::unique_ptr<Stream>> streams;
    mutable std::mutex mutex;
    PointerReports reports{0}; // under the mutex
    Said ended;
    Said noted;
    std::atomic<bool> over{false};

    void end(const std::string& why) {
        if (!over.exchange(true) && ended) {
            ended(why);
        }
    }
};

namespace {

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<Stream*>(data);
    if (state == PW_STREAM_STATE_STREAMING) {
        s->streaming = true;
        s->pausedSince.reset();
    } else if (state == PW_STREAM_STATE_PAUSED) {
        // Unlinked, without an error: the session manager went away, or the desktop paused it.
        if (s->streaming && !s->pausedSince) {
            s->pausedSince = Clock::now();
        }
    } else if (state == PW_STREAM_STATE_ERROR) {
        s->owner->end(std::string("the screen stream failed (") + (error ? error : "no reason") +
                      ")");
    } else if (state == PW_STREAM_STATE_UNCONNECTED && s->streaming) {
        s->owner->end("the screen stream ended");
    }
}

void onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Stream*>(data);
    if (param == nullptr || id != SPA_PARAM_Format) {
        return;
    }
    spa_video_info_raw info{};
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &info) < 0 || !IsReadableFormat(info.format) ||
        ((info.flags & SPA_VIDEO_FLAG_MODIFIER) != 0 &&
         info.modifier != static_cast<std::uint64_t>(pipewire::LinearLayout))) {
        s->owner->end("the screen stream offers no pixel format that can be read");
        return;
    }
    bool dmabuf = (info.flags & SPA_VIDEO_FLAG_MODIFIER) != 0;
    s->format = info.format;
    {
        std::lock_guard lock(s->owner->mutex);
        s->width = static_cast<int>(info.size.width);
        s->height = static_cast<int>(info.size.height);
    }

    std::uint8_t room[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    // The stream keeps one buffer back (the newest frame's): with fewer than three, mutter
    // would be left without one to draw the next frame into.
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 3, 16), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(dmabuf ? 1 << SPA_DATA_DmaBuf
                                        : (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(384), cursorMetaSize(1), cursorMetaSize(1024))));
    pw_stream_update_params(s->stream, params, 3);
}

// A DMA-BUF's mapping, which the stream does not make: read-only, for the buffer's life.
struct Mapping {
    void* data = MAP_FAILED;
    std::size_t size = 0;
};

void onAddBuffer(void* data, pw_buffer* buffer) {
    auto* s = static_cast<Stream*>(data);
    spa_buffer* b = buffer->buffer;
    if (b->n_datas < 1 || b->datas[0].type != SPA_DATA_DmaBuf || b->datas[0].data != nullptr) {
        return;
    }
    const spa_data& plane = b->datas[0];
    auto* mapping = new Mapping;
    mapping->size = plane.maxsize + plane.mapoffset;
    mapping->data =
        mmap(nullptr, mapping->size, PROT_READ, MAP_SHARED, static_cast<int>(plane.fd), 0);
    if (mapping->data == MAP_FAILED) {
        // Shared memory from now on: the watch asks for it anew.
        s->unmappable = true;
    }
    buffer->user_data = mapping;
}

void onRemoveBuffer(void* data, pw_buffer* buffer) {
    auto* s = static_cast<Stream*>(data);
    {
        std::lock_guard lock(s->owner->mutex);
        if (s->held == buffer) {
            s->held = nullptr;
            s->frame.reset();
        }
    }
    if (auto* mapping = static_cast<Mapping*>(buffer->user_data)) {
        if (mapping->data != MAP_FAILED) {
            munmap(mapping->data, mapping->size);
        }
        delete mapping;
        buffer->user_data = nullptr;
    }
}

// Where a buffer's pixels are mapped: by the stream, or for a DMA-BUF here.
const void* mappedPixels(const pw_buffer& buffer) {
    if (buffer.buffer->n_datas < 1) {
        return nullptr;
    }
    const spa_data& plane = buffer.buffer->datas[0];
    if (plane.data != nullptr) {
        return plane.data;
    }
    const auto* mapping = static_cast<const Mapping*>(buffer.user_data);
    if (mapping == nullptr || mapping->data == MAP_FAILED) {
        return nullptr;
    }
    return static_cast<const std::uint8_t*>(mapping->data) + plane.mapoffset;
}

void onProcess(void* data) {
    auto* s = static_cast<Stream*>(data);
    pw_buffer* newest = nullptr;
    std::optional<Frame> newestFrame;
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(s->stream)) {
        CursorReport cursor = BufferCursor(*buffer->buffer);
        if (cursor.kind != CursorReport::Kind::None) {
            std::lock_guard lock(s->owner->mutex);
            s->owner->reports.Add(s->index, cursor, s->width, s->height);
        }
        if (cursor.kind == CursorReport::Kind::On && !s->pointerSince) {
            s->pointerSince = Clock::now();
        }
        // A buffer may bring only a cursor update; the pixels of the one held stay current.
        std::optional<Frame> frame =
            BufferFrame(*buffer->buffer, mappedPixels(*buffer), s->format, s->width, s->height);
        if (!frame) {
            pw_stream_queue_buffer(s->stream, buffer);
            continue;
        }
        if (newest != nullptr) {
            pw_stream_queue_buffer(s->stream, newest);
        }
        newest = buffer;
        newestFrame = frame;
    }
    if (newest == nullptr) {
        return;
    }
    s->framed = true;
    pw_buffer* previous = nullptr;
    {
        std::lock_guard lock(s->owner->mutex);
        previous = std::exchange(s->held, newest);
        s->frame = newestFrame;
    }
    if (previous != nullptr) {
        pw_stream_queue_buffer(s->stream, previous);
    }
}

const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    events.add_buffer = onAddBuffer;
    events.remove_buffer = onRemoveBuffer;
    events.process = onProcess;
    return events;
}();

void onCoreError(void* data, std::uint32_t id, int, int res, const char* message) {
    auto* streams = static_cast<Capture::Streams*>(data);
    if (id == PW_ID_CORE && res == -EPIPE) {
        streams->end(std::string("the connection to PipeWire was lost (") +
                     (message ? message : "no reason") + ")");
    }
}

void onCoreDone(void* data, std::uint32_t id, int seq) {
    auto* streams = static_cast<Capture::Streams*>(data);
    if (id == PW_ID_CORE && streams->syncing == seq) {
        streams->syncing.reset();
    }
}

const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = onCoreDone;
    events.error = onCoreError;
    return events;
}();

// A monitor's node that leaves PipeWire takes its stream with it, whatever state the stream
// is left in.
void onGlobalRemove(void* data, std::uint32_t id) {
    auto* streams = static_cast<Capture::Streams*>(data);
    for (const auto& stream : streams->streams) {
        if (stream->monitor.node == id) {
            streams->end("the screen stream ended");
        }
    }
}

const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = onGlobalRemove;
    return events;
}();

// The formats that the stream takes from a monitor, into params; returns their number.
// DMA-BUFs first, while none has failed to map, in the linear layout alone, the one that the CPU
// can read: a desktop on a GPU that hands its frames over so copies each frame on the GPU
// instead of reading it back into memory, and the one pixel a tick is read from the mapping.
// Then shared memory.
std::uint32_t formatParams(const Stream& s, spa_pod_builder& builder, const spa_pod* params[2]) {
    spa_rectangle size = SPA_RECTANGLE(static_cast<std::uint32_t>(s.monitor.width),
                                       static_cast<std::uint32_t>(s.monitor.height));
    spa_rectangle smallest = SPA_RECTANGLE(1, 1);
    spa_rectangle largest = SPA_RECTANGLE(static_cast<std::uint32_t>(LargestSide),
                                          static_cast<std::uint32_t>(LargestSide));
    spa_fraction anyRate = SPA_FRACTION(0, 1);
    spa_fraction ours = SPA_FRACTION(framesPerSecond, 1);
    spa_fraction slowest = SPA_FRACTION(0, 1);
    // DMA-BUFs left for the desktop to settle, as it tries which of its layouts it can make.
    return pipewire::BuildFormats(
        builder, params,
        s.dmabufs ? std::optional(pipewire::Layout{pipewire::LinearLayout, false}) : std::nullopt,
        [&](spa_pod_builder& b) {
            spa_pod_builder_add(
                &b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                SPA_POD_CHOICE_ENUM_Id(
                    9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                    SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_BGRA,
                    SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_ABGR),
                SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&anyRate),
                SPA_FORMAT_VIDEO_maxFramerate,
                SPA_POD_CHOICE_RANGE_Fraction(&ours, &slowest, &ours), 0);
        });
}

void onWatch(void* data, std::uint64_t) {
    auto* streams = static_cast<Capture::Streams*>(data);
    Clock::time_point now = Clock::now();
    if (streams->syncing && now - streams->syncedAt > answerWithin) {
        streams->end("PipeWire does not answer");
        return;
    }
    if (!streams->syncing) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
        streams->syncing = pw_core_sync(streams->pipewire->Core(), PW_ID_CORE, 0);
#pragma GCC diagnostic pop
        streams->syncedAt = now;
    }
    for (const auto& stream : streams->streams) {
        if (stream->unmappable && stream->dmabufs) {
            // Asked anew for shared memory, which the stream maps itself.
            stream->dmabufs = false;
            std::uint8_t room[2048];
            spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
            const spa_pod* params[2];
            std::uint32_t count = formatParams(*stream, builder, params);
            pw_stream_update_params(stream->stream, params, count);
        }
        if (stream->pausedSince && now - *stream->pausedSince > backWithin) {
            streams->end("the screen stream stopped");
            return;
        }
        if (stream->pointerSince && !stream->framed &&
            now - *stream->pointerSince > firstFrameWithin && !streams->noFramesSaid) {
            streams->noFramesSaid = true;
            if (streams->noted) {
                streams->noted("the desktop reports the pointer but sends no picture of the "
                               "screen, so colours read as none (-1)");
            }
        }
    }
}

// The monitor's own node or none: a stream that lost it must not move on to another source.
bool connectStream(pw_core* core, Stream& s) {
    s.stream = pw_stream_new(core, "horone",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (s.stream == nullptr) {
        return false;
    }
    pw_stream_add_listener(s.stream, &s.listener, &streamEvents, &s);

    std::uint8_t room[2048];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    const spa_pod* params[2];
    std::uint32_t count = formatParams(s, builder, params);
    return pw_stream_connect(s.stream, PW_DIRECTION_INPUT, s.monitor.node,
                             static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                                          PW_STREAM_FLAG_MAP_BUFFERS |
                                                          PW_STREAM_FLAG_DONT_RECONNECT),
                             params, count) == 0;
}

// One pixel of a frame; a DMA-BUF's read is bracketed by the kernel's sync, so that the CPU
// sees what the GPU wrote. Memory that is not a DMA-BUF (ENOTTY) needs none.
bool syncDmaBuf(int fd, std::uint64_t flags) {
    dma_buf_sync sync{flags};
    while (ioctl(fd, DMA_BUF_IOCTL_SYNC, &sync) != 0) {
        if (errno != EINTR && errno != EAGAIN) {
            return errno == ENOTTY;
        }
    }
    return true;
}

TColor readPixel(const Frame& frame, int x, int y) {
    if (frame.dmabuf < 0) {
        return FramePixel(frame, x, y);
    }
    if (!syncDmaBuf(frame.dmabuf, DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ)) {
        return ClrInvalid;
    }
    TColor colour = FramePixel(frame, x, y);
    syncDmaBuf(frame.dmabuf, DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ);
    return colour;
}

} // namespace

std::unique_ptr<Capture> Capture::Open(int fd, const std::vector<Monitor>& monitors, Said ended,
                                       Said noted, std::string* error) {
    std::unique_ptr<pipewire::Connection> connection =
        pipewire::Connection::Open("horone-screen", fd, error);
    if (!connection) {
        return nullptr;
    }
    std::unique_ptr<Capture> capture(new Capture);
    capture->streams_ = std::make_unique<Streams>();
    Streams& s = *capture->streams_;
    s.pipewire = std::move(connection);
    s.ended = std::move(ended);
    s.noted = std::move(noted);
    pw_core* core = s.pipewire->Core();
    // PipeWire's method macros cast their arguments the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    pw_core_add_listener(core, &s.coreListener, &coreEvents, &s);
    s.registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (s.registry != nullptr) {
        pw_registry_add_listener(s.registry, &s.registryListener, &registryEvents, &s);
    }
#pragma GCC diagnostic pop
    s.watch = pw_loop_add_timer(s.pipewire->Loop(), onWatch, &s);
    if (s.watch != nullptr) {
        timespec every{std::chrono::seconds(watchEvery).count(), 0};
        pw_loop_update_timer(s.pipewire->Loop(), s.watch, &every, &every, false);
    }
    s.reports = PointerReports(monitors.size());
    for (const Monitor& monitor : monitors) {
        // Kept before it connects: a stream that fails to connect still has its listener on
        // PipeWire's stream until the capture destroys both.
        Stream& stream = *s.streams.emplace_back(std::make_unique<Stream>());
        stream.owner = &s;
        stream.index = s.streams.size() - 1;
        stream.monitor = monitor;
        if (!connectStream(core, stream)) {
            *error = "the screen stream could not be opened";
            return nullptr;
        }
    }
    if (!s.pipewire->Start()) {
        *error = "PipeWire's thread could not be started";
        return nullptr;
    }
    return capture;
}

Capture::~Capture() {
    if (!streams_) {
        return;
    }
    Streams& s = *streams_;
    // Streams destroyed here end without a word: the caller let them go, and is not PipeWire's
    // thread.
    s.over = true;
    s.pipewire->Stop();
    if (s.watch != nullptr) {
        pw_loop_destroy_source(s.pipewire->Loop(), s.watch);
    }
    for (auto& stream : s.streams) {
        if (stream->stream != nullptr) {
            pw_stream_destroy(stream->stream);
        }
    }
    if (s.registry != nullptr) {
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(s.registry));
    }
    s.pipewire.reset();
}

PointerReports::Where Capture::Pointer(TPoint* at) const {
    std::lock_guard lock(streams_->mutex);
    std::optional<FramePlace> hotspot = streams_->reports.Hotspot();
    if (hotspot) {
        const Stream& stream = *streams_->streams[hotspot->stream];
        *at = FrameToLayout(stream.monitor, stream.width, stream.height, *hotspot);
    }
    return streams_->reports.Now();
}

TColor Capture::Pixel(int x, int y) const {
    std::lock_guard lock(streams_->mutex);
    std::optional<FramePlace> place;
    if (std::optional<FramePlace> hotspot = streams_->reports.Hotspot()) {
        const Stream& stream = *streams_->streams[hotspot->stream];
        TPoint pointer = FrameToLayout(stream.monitor, stream.width, stream.height, *hotspot);
        if (pointer.X == x && pointer.Y == y) {
            place = hotspot;
        }
    }
    for (std::size_t i = 0; !place && i < streams_->streams.size(); ++i) {
        const Stream& stream = *streams_->streams[i];
        place = LayoutToFrame(stream.monitor, i, stream.width, stream.height, x, y);
    }
    if (!place) {
        return ClrInvalid;
    }
    const std::optional<Frame>& frame = streams_->streams[place->stream]->frame;
    return frame ? readPixel(*frame, place->x, place->y) : ClrInvalid;
}

std::pair<int, int> Capture::FrameSize(std::size_t monitor) const {
    std::lock_guard lock(streams_->mutex);
    if (monitor >= streams_->streams.size()) {
        return {0, 0};
    }
    return {streams_->streams[monitor]->width, streams_->streams[monitor]->height};
}

TColor Capture::MonitorPixel(std::size_t monitor, int x, int y) const {
    std::lock_guard lock(streams_->mutex);
    if (monitor >= streams_->streams.size() || !streams_->streams[monitor]->frame) {
        return ClrInvalid;
    }
    return readPixel(*streams_->streams[monitor]->frame, x, y);
}

} // namespace screen::cast
