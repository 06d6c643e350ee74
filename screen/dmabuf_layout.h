// SPDX-License-Identifier: MIT
// How a screen-cast stream names the layout of DMA-BUF frames in its formats, for the program's
// streams and the tests' own: the layout (a DRM format modifier) is one of those that the other
// side may choose from, and the side that makes the buffers settles it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct spa_pod;
struct spa_pod_builder;

namespace screen::pipewire {

// DRM_FORMAT_MOD_LINEAR: rows of pixels one after another, as in shared memory.
constexpr std::int64_t LinearLayout = 0;

// A layout of DMA-BUF frames: one to be settled by whoever makes the buffers, or (settled) the
// one they made.
struct Layout {
    std::int64_t modifier = LinearLayout;
    bool settled = false;
};

// A stream's formats, built into params: the same fields (which fields adds to the object being
// built) first for DMA-BUFs in the layout given, where there is one, then for shared memory.
// Returns their number.
std::uint32_t BuildFormats(spa_pod_builder& builder, const spa_pod* params[2],
                           std::optional<Layout> dmabufs,
                           const std::function<void(spa_pod_builder&)>& fields);

} // namespace screen::pipewire
