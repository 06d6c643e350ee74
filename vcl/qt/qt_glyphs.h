// SPDX-License-Identifier: MIT
// Texts of digits and hex letters drawn from glyphs looked up once per face, without shaping
// every new value: the controls whose values change twenty times a second draw them so. For
// vcl/qt's own files only.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace vcl::qt {

// One face's glyphs for the characters that values are written in, found by shaping each
// character and every pair of them once, when the face is first asked for. A text is set from
// them glyph by glyph, as the face's shaping sets it, unless it holds a character that the face
// draws from another face or as more than one glyph, or two characters that it kerns or joins:
// those are left to Qt.
class ValueGlyphs {
public:
    // The one set for font, made when first asked for.
    static const ValueGlyphs& Of(const QFont& font);

    explicit ValueGlyphs(const QFont& font);

    struct Line {
        // The glyphs placed on one line from its top left.
        QGlyphRun run;
        // As QTextLayout measures the line.
        qreal width = 0;
        // As QFontMetrics::boundingRect measures the text's ink.
        int inkHeight = 0;
    };
    std::optional<Line> Lay(const QString& text) const;
    // Where the line's ink may change from before to after, two texts that Lay sets, from the
    // same top left: the glyphs that differ, each as far as it may reach (nothing where either
    // holds a character not set here).
    std::optional<QRect> Changed(const QString& before, const QString& after) const;

private:
    static constexpr char16_t first = u'#';
    static constexpr char16_t last = u'F';
    static constexpr std::size_t count = last - first + 1;
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        // The ink's top and bottom from the baseline, each widened to reach it.
        int top = 0;
        int bottom = 0;
        // The ink's bounds from the glyph's origin, a pixel wider each way for its hinting and
        // smoothing.
        QRectF reach;
        bool set = false;
    };
    static std::optional<std::size_t> slot(QChar character);

    QRawFont face_;
    qreal baseline_ = 0;
    std::array<Glyph, count> glyphs_{};
    // [left][right]: the face kerns or joins the two.
    std::array<std::array<bool, count>, count> paired_{};
};

// The one text of a control that draws it from a face's value glyphs where they set it: the
// text, and the glyphs laid for it when it was set (none where they don't set it, or before the
// control took a face's glyphs).
class GlyphText {
public:
    const QString& text() const { return text_; }
    const std::optional<ValueGlyphs::Line>& line() const { return line_; }
    bool hasGlyphs() const { return glyphs_ != nullptr; }
    // The face's glyphs draw the text from now on: again, for another face.
    void setGlyphs(const ValueGlyphs& glyphs);
    // Where the ink may change from the text before to text, from the line's top left: nothing
    // for the same text, the glyphs that differ for another, nullopt where the glyphs can't tell.
    std::optional<QRect> set(const QString& text);

private:
    const ValueGlyphs* glyphs_ = nullptr;
    QString text_;
    std::optional<ValueGlyphs::Line> line_;
};

} // namespace vcl::qt
