// SPDX-License-Identifier: MIT
// A monitor's screen-cast stream of the tests' own on the session's PipeWire, as a desktop sends
// one: frames of one colour (or buffers without pixels, as a desktop that never draws), each with
// the cursor report that the test sets. It drives itself and sends a buffer when told to.
#pragma once

#include "colour/colour.h"
#include "screen/screen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cast_producer {

// What the stream hands its frames over in, as desktops do: shared memory alone; or DMA-BUFs
// first, and shared memory where the consumer takes none of them, the DMA-BUFs in the linear
// layout, in one that the consumer can't read (a GPU's tiles), or in the linear layout but
// made so that they can't be mapped. This machine has no GPU: the DMA-BUFs are memory files
// that say they are DMA-BUFs, which the kernel's sync calls refuse as not one.
enum class Memory { Shared, LinearDmaBuf, TiledDmaBuf, UnmappableDmaBuf };

class Producer {
public:
    // A stream of width × height frames; nullptr, with error set, where PipeWire can't have it.
    // Its connection to PipeWire is the socket given, which it takes.
    static std::unique_ptr<Producer> Open(int pipewire, int width, int height, TColor colour,
                                          bool pixels, std::string* error,
                                          Memory memory = Memory::Shared);
    ~Producer();
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    // Its node, for a consumer to connect to; NoNode until PipeWire has made it.
    static constexpr std::uint32_t NoNode = 0xFFFFFFFF;
    std::uint32_t Node() const;
    // True once a consumer is linked and buffers flow.
    bool Streaming() const;
    // Whether the buffers that flow now are DMA-BUFs.
    bool SendsDmaBufs() const;

    // Sends one buffer whose cursor metadata puts the pointer at a place of the frame, or says
    // that it is not on this monitor.
    void Report(std::optional<TPoint> pointer);

    struct State;

private:
    Producer() = default;
    std::unique_ptr<State> state_;
};

// A connection to the session's PipeWire (the runtime folder's socket), for a consumer of
// these streams or of the desktop's; -1 where there is none.
int PipeWireSocket();
// The same for a PipeWire daemon's socket anywhere.
int PipeWireSocketAt(const std::string& path);

} // namespace cast_producer
