// SPDX-License-Identifier: MIT
#include "cast_producer.h"

#include "screen/pipewire_loop.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace cast_producer {

struct Producer::State {
    std::unique_ptr<screen::pipewire::Connection> pipewire;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    int width = 0;
    int height = 0;
    TColor colour = 0;
    bool pixels = true;
    std::atomic<bool> streaming{false};
    std::mutex mutex;
    std::optional<TPoint> pointer; // the next buffer's report, under the mutex
};

namespace {

// Room for a 64 × 64 bitmap, as the program asks for, though the reports carry none.
constexpr int cursorMetaSize =
    static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + 64 * 64 * 4;

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    static_cast<Producer::State*>(data)->streaming = state == PW_STREAM_STATE_STREAMING;
}

void onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* s = static_cast<Producer::State*>(data);
    if (param == nullptr || id != SPA_PARAM_Format) {
        return;
    }
    std::uint8_t room[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    int stride = s->width * 4;
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * s->height), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize)));
    pw_stream_update_params(s->stream, params, 3);
}

// One buffer with the pointer's report, filled and sent at once: a driving stream's queued
// buffer runs the graph, so that the consumer has it in this cycle, as a desktop's frame.
void send(Producer::State* s) {
    pw_buffer* buffer = pw_stream_dequeue_buffer(s->stream);
    if (buffer == nullptr) {
        return;
    }
    spa_buffer* b = buffer->buffer;
    int stride = s->width * 4;
    auto frameSize = static_cast<std::uint32_t>(stride * s->height);
    if (b->n_datas < 1 || b->datas[0].chunk == nullptr || b->datas[0].maxsize < frameSize) {
        pw_stream_queue_buffer(s->stream, buffer);
        return;
    }
    spa_data& plane = b->datas[0];
    if (s->pixels && plane.data != nullptr) {
        auto* bytes = static_cast<std::uint8_t*>(plane.data);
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
    plane.chunk->size = s->pixels ? frameSize : 0;
    if (auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(b, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
        std::lock_guard lock(s->mutex);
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

const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    return events;
}();

} // namespace

std::unique_ptr<Producer> Producer::Open(int pipewire, int width, int height, TColor colour,
                                         bool pixels, std::string* error) {
    std::unique_ptr<screen::pipewire::Connection> connection =
        screen::pipewire::Connection::Open("horone-test-producer", pipewire, error);
    if (!connection) {
        return nullptr;
    }
    std::unique_ptr<Producer> producer(new Producer);
    producer->state_ = std::make_unique<State>();
    State& s = *producer->state_;
    s.pipewire = std::move(connection);
    s.width = width;
    s.height = height;
    s.colour = colour;
    s.pixels = pixels;
    s.stream = pw_stream_new(s.pipewire->Core(), "horone-test-monitor",
                             pw_properties_new(PW_KEY_MEDIA_CLASS, "Stream/Output/Video",
                                               PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Source", nullptr));
    if (s.stream != nullptr) {
        pw_stream_add_listener(s.stream, &s.listener, &streamEvents, &s);
    }
    std::uint8_t room[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    spa_rectangle size =
        SPA_RECTANGLE(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    spa_fraction variable = SPA_FRACTION(0, 1);
    spa_fraction most = SPA_FRACTION(60, 1);
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&most, &variable, &most)));
    bool connected = s.stream != nullptr &&
                     pw_stream_connect(s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                       static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER |
                                                                    PW_STREAM_FLAG_MAP_BUFFERS),
                                       params, 1) == 0;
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
    state_->pipewire->Stop();
    if (state_->stream != nullptr) {
        pw_stream_destroy(state_->stream);
    }
}

std::uint32_t Producer::Node() const {
    screen::pipewire::Connection::Lock lock(*state_->pipewire);
    return pw_stream_get_node_id(state_->stream);
}

bool Producer::Streaming() const {
    return state_->streaming;
}

void Producer::Report(std::optional<TPoint> pointer) {
    {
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
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace cast_producer
