// SPDX-License-Identifier: MIT
#include "cast_producer.h"

#include "screen/dmabuf_layout.h"
#include "screen/pipewire_loop.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace cast_producer {

// Lives on the heap so that its address, handed to the stream as the listener's data, stays the
// same for the producer's life. Open fills the size, colour and memory kind before it starts the
// connection, and nothing here changes them afterwards, so the callbacks read those without a
// lock.
struct Producer::State {
    std::unique_ptr<screen::pipewire::Connection> pipewire;
    // A bare pointer that the state does not free: the producer's destructor destroys it while the
    // connection above still exists.
    pw_stream* stream = nullptr;
    spa_hook listener{};
    int width = 0;
    int height = 0;
    TColor colour = 0;
    bool pixels = true;
    Memory memory = Memory::Shared;
    std::atomic<bool> streaming{false};
    // Set when a format is settled and read when buffers are added, so the settled format decides
    // what kind of buffer is made, not the memory kind asked for.
    std::atomic<bool> dmabufs{false};
    std::mutex mutex;
    std::optional<TPoint> pointer; // the next buffer's report, under the mutex
};

namespace {

// Room for a 64 × 64 bitmap, as the program asks for, though the reports carry none.
constexpr int cursorMetaSize =
    static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + 64 * 64 * 4;

// Leaving the streaming state, for a pause or an error, makes the flag false again.
void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    static_cast<Producer::State*>(data)->streaming = state == PW_STREAM_STATE_STREAMING;
}

// The layout of the DMA-BUFs that the producer makes: the linear one, or a GPU's tiles (Intel's
// X tiles).
std::int64_t layoutOf(const Producer::State& s) {
    // A layout modifier has its vendor in the top byte and the vendor's own layout number below
    // it: 1 and 1 here, 0x0100000000000001 in all.
    return s.memory == Memory::TiledDmaBuf ? (std::int64_t{1} << 56) | 1
                                           : screen::pipewire::LinearLayout;
}

// The formats offered: with DMA-BUFs, those first, their layout to be settled or settled, then
// shared memory.
std::uint32_t formatParams(const Producer::State& s, spa_pod_builder& builder, bool settled,
                           const spa_pod* params[2]) {
    // The builder copies these values, so they may be locals. The finished params, though, point
    // into the caller's builder room, which must last until the stream has taken them.
    spa_rectangle size =
        SPA_RECTANGLE(static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height));
    // A frame rate of 0/1 means a variable one, which suits a stream that sends a buffer only when
    // told to; the maximum is given separately, up to 60.
    spa_fraction variable = SPA_FRACTION(0, 1);
    spa_fraction most = SPA_FRACTION(60, 1);
    // Left empty for shared memory, so that no layout is offered at all.
    std::optional<screen::pipewire::Layout> dmabufs;
    if (s.memory != Memory::Shared) {
        dmabufs = screen::pipewire::Layout{layoutOf(s), settled};
    }
    return screen::pipewire::BuildFormats(builder, params, dmabufs, [&](spa_pod_builder& b) {
        spa_pod_builder_add(
            &b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate,
            SPA_POD_CHOICE_RANGE_Fraction(&most, &variable, &most), 0);
    });
}

void onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Producer::State*>(data);
    // A null param means that the format was cleared, and there are no buffers to describe then.
    if (param == nullptr || id != SPA_PARAM_Format) {
        return;
    }
    std::uint8_t room[2048];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    const auto* modifier = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_modifier);
    // With this flag the modifier is still a choice among layouts, not a decision. The answer
    // narrows the offer and returns without describing any buffers; the settled format arrives in
    // a later call, without the flag, and goes on below.
    if (modifier != nullptr && (modifier->flags & SPA_POD_PROP_FLAG_DONT_FIXATE) != 0) {
        // As a desktop does: it settles the layout that it can make, and offers that alone.
        const spa_pod* formats[2];
        std::uint32_t count = formatParams(*s, builder, true, formats);
        pw_stream_update_params(s->stream, formats, count);
        return;
    }
    // A settled format with a modifier means DMA-BUFs; one without means that the consumer fell
    // back to shared memory. It must be stored before the buffer params go out, because
    // onAddBuffer reads it for the buffers that follow from them.
    s->dmabufs = modifier != nullptr;
    // Four bytes a pixel and no padding between rows: a 1920 × 1080 frame has a stride of 7680 and
    // 8294400 bytes.
    int stride = s->width * 4;
    const spa_pod* params[3];
    // Four buffers by preference, between two and eight, each of one block. The data type is a
    // mask with one bit per type, and only the bit of the settled kind is set.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * s->height), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << (s->dmabufs ? SPA_DATA_DmaBuf : SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize)));
    pw_stream_update_params(s->stream, params, 3);
}

// The memory of a buffer that the producer allocates itself (for DMA-BUFs, and shared memory
// beside them): a memory file, mapped here for writing. An unmappable DMA-BUF hands the
// consumer a file that can't be mapped instead.
struct Allocation {
    int file = -1;
    int handed = -1;
    void* pixels = MAP_FAILED;
    std::size_t size = 0;
};

// In the shared mode PipeWire allocates the buffers itself, and user_data stays null; the other
// functions tell the two cases apart by that.
void onAddBuffer(void* data, pw_buffer* buffer) {
    auto* s = static_cast<Producer::State*>(data);
    spa_buffer* b = buffer->buffer;
    if (s->memory == Memory::Shared || b->n_datas < 1) {
        return;
    }
    auto* allocation = new Allocation;
    allocation->size = static_cast<std::size_t>(s->width) * 4 * static_cast<std::size_t>(s->height);
    allocation->file = memfd_create("horone-test-frame", MFD_CLOEXEC);
    // If the file can't be made, sized or mapped, pixels stays MAP_FAILED, and send then leaves
    // the buffer unpainted.
    if (allocation->file >= 0 &&
        ftruncate(allocation->file, static_cast<off_t>(allocation->size)) == 0) {
        allocation->pixels = mmap(nullptr, allocation->size, PROT_READ | PROT_WRITE, MAP_SHARED,
                                  allocation->file, 0);
    }
    bool unmappable = s->dmabufs && s->memory == Memory::UnmappableDmaBuf;
    // An eventfd is a valid descriptor that mmap refuses, so the consumer receives the buffer but
    // fails to map it. The fallback to shared memory always hands over the real file.
    allocation->handed = unmappable ? eventfd(0, EFD_CLOEXEC) : allocation->file;
    spa_data& plane = b->datas[0];
    plane.type = s->dmabufs ? SPA_DATA_DmaBuf : SPA_DATA_MemFd;
    plane.flags = SPA_DATA_FLAG_READABLE;
    plane.fd = allocation->handed;
    plane.mapoffset = 0;
    plane.maxsize = static_cast<std::uint32_t>(allocation->size);
    // A GPU's buffer is not in the producer's memory; shared memory is.
    plane.data = s->dmabufs || allocation->pixels == MAP_FAILED ? nullptr : allocation->pixels;
    // The buffer carries its allocation from here on; onRemoveBuffer frees it.
    buffer->user_data = allocation;
}

void onRemoveBuffer(void*, pw_buffer* buffer) {
    auto* allocation = static_cast<Allocation*>(buffer->user_data);
    if (allocation == nullptr) {
        return;
    }
    if (allocation->pixels != MAP_FAILED) {
        munmap(allocation->pixels, allocation->size);
    }
    // Usually both fields hold the same descriptor, which must be closed once only: a second close
    // could hit an unrelated file that has got the number since.
    if (allocation->handed != allocation->file && allocation->handed >= 0) {
        close(allocation->handed);
    }
    if (allocation->file >= 0) {
        close(allocation->file);
    }
    delete allocation;
    buffer->user_data = nullptr;
}

// Where the producer writes a buffer's pixels.
void* pixelsOf(pw_buffer* buffer) {
    // The producer's own mapping comes first, because a DMA-BUF's data pointer is left null on
    // purpose. Otherwise it is the mapping that PipeWire made.
    if (auto* allocation = static_cast<Allocation*>(buffer->user_data)) {
        return allocation->pixels == MAP_FAILED ? nullptr : allocation->pixels;
    }
    return buffer->buffer->datas[0].data;
}

// One buffer with the pointer's report, filled and sent at once: a driving stream's queued
// buffer runs the graph, so that the consumer has it in this cycle, as a desktop's frame.
void send(Producer::State* s) {
    // The caller holds the connection's lock. With no free buffer nothing is sent, but the pointer
    // stays in the state and goes out with the next buffer that is.
    pw_buffer* buffer = pw_stream_dequeue_buffer(s->stream);
    if (buffer == nullptr) {
        return;
    }
    spa_buffer* b = buffer->buffer;
    int stride = s->width * 4;
    auto frameSize = static_cast<std::uint32_t>(stride * s->height);
    if (b->n_datas < 1 || b->datas[0].chunk == nullptr || b->datas[0].maxsize < frameSize) {
        // An unfit buffer is queued all the same, since one kept back would be lost to the
        // stream's pool.
        pw_stream_queue_buffer(s->stream, buffer);
        return;
    }
    spa_data& plane = b->datas[0];
    if (s->pixels && pixelsOf(buffer) != nullptr) {
        auto* bytes = static_cast<std::uint8_t*>(pixelsOf(buffer));
        // A TColor has red in its low byte: 0x336699 is written as the bytes 33, 66, 99, 00, which
        // is blue 33, green 66, red 99.
        auto value = static_cast<std::uint32_t>(s->colour);
        for (int i = 0; i < s->width * s->height; ++i) {
            // BGRx: blue, green, red, padding.
            bytes[i * 4] = static_cast<std::uint8_t>(value >> 16);
            bytes[i * 4 + 1] = static_cast<std::uint8_t>(value >> 8);
            bytes[i * 4 + 2] = static_cast<std::uint8_t>(value);
            bytes[i * 4 + 3] = 0;
        }
    }
    plane.chunk->offset = 0;
    plane.chunk->stride = stride;
    // A size of zero says that the buffer has no picture, while its cursor metadata still counts.
    plane.chunk->size = s->pixels ? frameSize : 0;
    // Null where the buffer has no cursor metadata; the frame then goes out without a report.
    if (auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(b, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
        // Held over all the reads, so that the id and both coordinates come from the same report.
        std::lock_guard lock(s->mutex);
        // An id of 0 marks the cursor data as invalid, which is how "not on this monitor" is told;
        // the zero position means nothing then.
        cursor->id = s->pointer ? 1 : 0;
        cursor->flags = 0;
        cursor->position.x = s->pointer ? s->pointer->X : 0;
        cursor->position.y = s->pointer ? s->pointer->Y : 0;
        cursor->hotspot.x = 0;
        cursor->hotspot.y = 0;
        cursor->bitmap_offset = 0;
    }
    pw_stream_queue_buffer(s->stream, buffer);
}

// The stream keeps a pointer to this table, not a copy, so it must outlive every stream. Events
// not set here stay null and are skipped.
const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    events.add_buffer = onAddBuffer;
    events.remove_buffer = onRemoveBuffer;
    return events;
}();

} // namespace

std::unique_ptr<Producer> Producer::Open(int pipewire, int width, int height, TColor colour,
                                         bool pixels, std::string* error, Memory memory) {
    std::unique_ptr<screen::pipewire::Connection> connection =
        screen::pipewire::Connection::Open("horone-test-producer", pipewire, error);
    if (!connection) {
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique. From here on, an early return
    // cleans up through the destructor.
    std::unique_ptr<Producer> producer(new Producer);
    producer->state_ = std::make_unique<State>();
    State& s = *producer->state_;
    s.pipewire = std::move(connection);
    s.width = width;
    s.height = height;
    s.colour = colour;
    s.pixels = pixels;
    s.memory = memory;
    s.stream = pw_stream_new(s.pipewire->Core(), "horone-test-monitor",
                             pw_properties_new(PW_KEY_MEDIA_CLASS, "Stream/Output/Video",
                                               PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Source", nullptr));
    if (s.stream != nullptr) {
        pw_stream_add_listener(s.stream, &s.listener, &streamEvents, &s);
    }
    std::uint8_t room[2048];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    const spa_pod* params[2];
    // The layout is offered as still to be settled, which leads to the first branch of
    // onParamChanged when the consumer takes DMA-BUFs.
    std::uint32_t count = formatParams(s, builder, false, params);
    // As the driver, the stream runs the graph by queueing a buffer. Mapping gives shared buffers
    // their data pointer, and the allocation flag leaves the memory to onAddBuffer, so it is set
    // for just those kinds that onAddBuffer serves.
    bool connected =
        s.stream != nullptr &&
        pw_stream_connect(s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(
                              PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS |
                              (memory == Memory::Shared ? 0 : PW_STREAM_FLAG_ALLOC_BUFFERS)),
                          params, count) == 0;
    // The loop starts only after the state is filled and the stream connected.
    if (!connected || !s.pipewire->Start()) {
        *error = "the test's stream could not be opened";
        return nullptr;
    }
    return producer;
}

Producer::~Producer() {
    if (!state_) {
        return;
    }
    // The loop stops first, so that no callback runs while the stream is destroyed without the
    // lock. The state outlives the stream, whose events use it as their data.
    state_->pipewire->Stop();
    if (state_->stream != nullptr) {
        pw_stream_destroy(state_->stream);
    }
}

std::uint32_t Producer::Node() const {
    // The loop's thread may be changing the stream, so it is read under the connection's lock.
    screen::pipewire::Connection::Lock lock(*state_->pipewire);
    return pw_stream_get_node_id(state_->stream);
}

bool Producer::Streaming() const {
    return state_->streaming;
}

bool Producer::SendsDmaBufs() const {
    return state_->dmabufs;
}

void Producer::Report(std::optional<TPoint> pointer) {
    {
        // Released before the connection's lock is taken. send takes the mutex while that lock is
        // held, so holding both here in the opposite order could deadlock two reports.
        std::lock_guard lock(state_->mutex);
        state_->pointer = pointer;
    }
    screen::pipewire::Connection::Lock lock(*state_->pipewire);
    send(state_.get());
}

int PipeWireSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr ? PipeWireSocketAt(std::string(runtime) + "/pipewire-0") : -1;
}

int PipeWireSocketAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero: with Linux's 108 bytes, 107 characters fit and
    // 108 are refused rather than cut short.
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket call skips this and returns its own -1 below. On success the caller owns the
    // descriptor.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace cast_producer
