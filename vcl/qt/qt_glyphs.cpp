// SPDX-License-Identifier: MIT
#include "qt_glyphs.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl::qt {

namespace {

// What values are written in: decimal, hex with its prefixes, and a minus sign.
constexpr std::u16string_view valueCharacters = u"#$-0123456789ABCDEF";

// text on one unbounded line as Qt lays it out for font.
struct Laid {
    // One run stands for a stretch drawn from a single face, so callers test for exactly one
    // before trusting its glyphs.
    QList<QGlyphRun> runs;
    qreal width = 0;
};
Laid layOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), line.naturalTextWidth()};
}

} // namespace

// Searches by QFont equality, so a change of size or weight gets a set of its own.
const ValueGlyphs& ValueGlyphs::Of(const QFont& font) {
    // A handful of faces at most: the window's controls'. Never destroyed: their fonts must not
    // outlive Qt, which is gone before static objects are.
    static auto* made = new std::vector<std::pair<QFont, std::unique_ptr<ValueGlyphs>>>;
    for (const auto& [face, glyphs] : *made) {
        if (face == font) {
            return *glyphs;
        }
    }
    // Each set sits behind its own pointer, so references handed out earlier stay good when the
    // vector grows and moves its entries.
    made->emplace_back(font, std::make_unique<ValueGlyphs>(font));
    return *made->back().second;
}

// Maps '#' to 0, '0' to 13 and 'F' to 35. Characters in between that values don't use, such as
// ':', get a slot too, but their glyph stays unset, so callers must also test set.
std::optional<std::size_t> ValueGlyphs::slot(QChar character) {
    const char16_t code = character.unicode();
    if (code < first || code > last) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(code - first);
}

// Works on a local table and copies it to glyphs_ only at the end. An early return therefore
// leaves every glyph unset, and Lay refuses any text but an empty one.
ValueGlyphs::ValueGlyphs(const QFont& font) {
    const QFontMetrics metrics(font);
    std::array<Glyph, count> found{};
    for (const char16_t character : valueCharacters) {
        const QString text(QChar{character});
        const Laid one = layOut(text, font);
        if (one.runs.size() != 1 || one.runs[0].glyphIndexes().size() != 1) {
            continue;
        }
        const QGlyphRun& run = one.runs[0];
        // The first character accepted fixes the face and baseline. Later ones must match both,
        // because a laid line has one raw font and one y for all its glyphs.
        if (!face_.isValid()) {
            face_ = run.rawFont();
            baseline_ = run.positions()[0].y();
        }
        if (run.rawFont() != face_ || run.positions()[0].y() != baseline_) {
            continue;
        }
        // Tops above the baseline are negative. The bottom is top plus height, one past
        // QRect::bottom(), so that bottom minus top gives the height.
        const QRect ink = metrics.boundingRect(text);
        const QRectF reach = face_.boundingRect(run.glyphIndexes()[0]).adjusted(-1, -1, 1, 1);
        found[*slot(QChar{character})] = {run.glyphIndexes()[0],    one.width, ink.top(),
                                          ink.top() + ink.height(), reach,     true};
    }
    // Every pair side by side in one line: where the shaping moves a glyph off the advances,
    // the pair before it is kerned.
    QString pairs;
    for (const char16_t left : valueCharacters) {
        for (const char16_t right : valueCharacters) {
            if (found[*slot(QChar{left})].set && found[*slot(QChar{right})].set) {
                pairs += QChar{left};
                pairs += QChar{right};
            }
        }
    }
    const Laid shaped = layOut(pairs, font);
    if (pairs.isEmpty() || shaped.runs.size() != 1 || shaped.runs[0].rawFont() != face_ ||
        shaped.runs[0].glyphIndexes().size() != pairs.size()) {
        // Glyphs joined or drawn from another face: nothing is set glyph by glyph.
        return;
    }
    const QList<quint32> indexes = shaped.runs[0].glyphIndexes();
    const QList<QPointF> positions = shaped.runs[0].positions();
    // With one glyph per character, i indexes text, glyphs and positions alike. The seams between
    // pairs are compared as well, which is harmless since those are real neighbours too. If a
    // glyph advances 7 alone but the next starts 6.5 after it, the two are marked.
    for (qsizetype i = 0; i + 1 < pairs.size(); ++i) {
        const Glyph& left = found[*slot(pairs[i])];
        if (indexes[i] != left.index || positions[i + 1].x() - positions[i].x() != left.advance) {
            paired_[*slot(pairs[i])][*slot(pairs[i + 1])] = true;
        }
    }
    glyphs_ = found;
}

std::optional<ValueGlyphs::Line> ValueGlyphs::Lay(const QString& text) const {
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    // Both start on the baseline, so it always counts towards the ink: tops of -9 and -7 with
    // bottoms of 0 and 2 give a height of 11.
    int top = 0;
    int bottom = 0;
    std::optional<std::size_t> previous;
    for (const QChar character : text) {
        const std::optional<std::size_t> at = slot(character);
        // The slot is tested first, as it indexes both tables.
        if (!at || !glyphs_[*at].set || (previous && paired_[*previous][*at])) {
            return std::nullopt;
        }
        const Glyph& glyph = glyphs_[*at];
        indexes.append(glyph.index);
        positions.append({x, baseline_});
        x += glyph.advance;
        top = std::min(top, glyph.top);
        bottom = std::max(bottom, glyph.bottom);
        previous = at;
    }
    Line line;
    line.run.setRawFont(face_);
    line.run.setGlyphIndexes(indexes);
    line.run.setPositions(positions);
    line.width = x;
    line.inkHeight = text.isEmpty() ? 0 : bottom - top;
    return line;
}

// Compares the texts position by position. Equal texts give an empty rectangle, not nullopt.
std::optional<QRect> ValueGlyphs::Changed(const QString& before, const QString& after) const {
    QRectF changed;
    qreal beforeX = 0;
    qreal afterX = 0;
    const qsizetype longer = std::max(before.size(), after.size());
    for (qsizetype i = 0; i < longer; ++i) {
        const Glyph* was = nullptr;
        const Glyph* is = nullptr;
        for (auto [text, glyph] : {std::pair{&before, &was}, std::pair{&after, &is}}) {
            if (i < text->size()) {
                const std::optional<std::size_t> at = slot((*text)[i]);
                if (!at || !glyphs_[*at].set) {
                    return std::nullopt;
                }
                *glyph = &glyphs_[*at];
            }
        }
        // Equal characters share one table entry, so comparing pointers is enough. An unchanged
        // glyph still counts once differing advances before it have shifted it.
        if (was == nullptr || is == nullptr || was != is || beforeX != afterX) {
            // Takes in the old glyph, whose ink must go, and the new one; past the shorter text's
            // end only one exists.
            for (auto [glyph, x] : {std::pair{was, beforeX}, std::pair{is, afterX}}) {
                if (glyph != nullptr) {
                    changed |= glyph->reach.translated(x, baseline_);
                }
            }
        }
        beforeX += was != nullptr ? was->advance : 0;
        afterX += is != nullptr ? is->advance : 0;
    }
    // Rounds outwards to whole pixels, so no partly covered edge is lost.
    return changed.toAlignedRect();
}

void GlyphText::setGlyphs(const ValueGlyphs& glyphs) {
    glyphs_ = &glyphs;
    line_ = glyphs_->Lay(text_);
}

std::optional<QRect> GlyphText::set(const QString& text) {
    if (text == text_) {
        return QRect();
    }
    const std::optional<QRect> changed =
        glyphs_ != nullptr ? glyphs_->Changed(text_, text) : std::nullopt;
    text_ = text;
    line_ = glyphs_ != nullptr ? glyphs_->Lay(text_) : std::nullopt;
    return changed;
}

} // namespace vcl::qt
