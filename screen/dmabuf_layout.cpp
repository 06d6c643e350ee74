// SPDX-License-Identifier: MIT
#include "dmabuf_layout.h"

#include <spa/param/format.h>
#include <spa/param/param.h>
#include <spa/param/video/format.h>
#include <spa/pod/builder.h>

namespace screen::pipewire {

namespace {

// Adds the modifier property to the object that BuildFormats has open. Both branches mark it
// mandatory, so a peer that can't handle modifiers can't match this format and is left with the
// shared-memory one. A settled layout goes in as a plain value.
void addLayout(spa_pod_builder& builder, const Layout& layout) {
    if (layout.settled) {
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
        spa_pod_builder_long(&builder, layout.modifier);
        return;
    }
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier,
                         SPA_POD_PROP_FLAG_MANDATORY | SPA_POD_PROP_FLAG_DONT_FIXATE);
    // An enumeration: its default first, then the values to choose from.
    spa_pod_frame choice{};
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    // The one layout is both the default and the sole alternative: LinearLayout gives the pair 0,
    // 0.
    spa_pod_builder_long(&builder, layout.modifier);
    spa_pod_builder_long(&builder, layout.modifier);
    spa_pod_builder_pop(&builder, &choice);
}

} // namespace

std::uint32_t BuildFormats(spa_pod_builder& builder, const spa_pod* params[2],
                           std::optional<Layout> dmabufs,
                           const std::function<void(spa_pod_builder&)>& fields) {
    std::uint32_t count = 0;
    for (bool dmabuf : {true, false}) {
        if (dmabuf && !dmabufs) {
            continue;
        }
        spa_pod_frame frame{};
        spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        fields(builder);
        if (dmabuf) {
            addLayout(builder, *dmabufs);
        }
        // The pointer leads into the builder's buffer, which must outlive its use. With dmabufs
        // the count ends at 2; without, at 1, and params[1] stays unwritten.
        params[count++] = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
    }
    return count;
}

} // namespace screen::pipewire
