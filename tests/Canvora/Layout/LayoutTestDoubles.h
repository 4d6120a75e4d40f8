/*
 * Lets layout code run on in-memory objects whose public fields a test sets up beforehand and
 * reads afterwards. The canvas owns the preset and the photos and hands out raw pointers to them.
 * The preset's cells decide whether a photo at an index has to be plain or four-fold, so the
 * preset should be in place before photos are added. Asking for a photo can fail on a mismatch,
 * and creating one then replaces it.
 */
#pragma once
// Stand-ins for the collage canvas, its photos and its editable preset, as the layout pass sees
// them: each records what the pass hands it.
#include "IFLayoutManagerCanvas.h"

#include <QStringList>
#include <optional>
#include <ostream>
#include <vector>

namespace foundation {
// Readable failures for frames and sizes.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads have to stay in the
// namespace of the types they print.
inline void PrintTo(const Size& s, std::ostream* os)
{
    *os << s.width << " x " << s.height;
}
}  // namespace foundation

namespace layouttest {

inline std::shared_ptr<IFLayoutPresetCell> makeCell(double x, double y, double w, double h, bool detached = false)
{
    auto cell = std::make_shared<IFLayoutPresetCell>();
    cell->setOffset({x, y});
    cell->setSize({w, h});
    cell->setDetachedCell(detached);
    return cell;
}

// The setters store their value and append a name to calls, so a test can check their order as
// well as the result. The kind is given at construction and no setter changes it.
class FakeImage : public IFLayoutManagerImage {
public:
    explicit FakeImage(bool fourFold = false, foundation::Size photo = {}) : fourFold(fourFold), photo(photo) {}

    void setDetachedImage(bool d) override
    {
        detached = d;
        calls << QStringLiteral("detached");
    }
    void setPresetCell(std::shared_ptr<IFLayoutPresetCell> c) override
    {
        cell = std::move(c);
        calls << QStringLiteral("cell");
    }
    void setAngle(double degrees) override
    {
        angle = degrees;
        calls << QStringLiteral("angle");
    }
    void setFrame(const foundation::Rect& f) override
    {
        frame = f;
        calls << QStringLiteral("frame");
    }
    foundation::Size inputImageSize() const override { return photo; }

    bool fourFold = false;
    foundation::Size photo;
    bool detached = false;
    std::shared_ptr<IFLayoutPresetCell> cell;
    double angle = 0;
    // Empty until setFrame is called, which tells a photo that was never placed from one given a
    // zero frame.
    std::optional<foundation::Rect> frame;
    QStringList calls;
};

class FakePreset : public IFLayoutManagerPreset {
public:
    explicit FakePreset(const IFLayoutPreset& source)
    {
        m_presetName = source.presetName();
        m_presetArray = source.presetArray();
    }
    explicit FakePreset(CellList cells) { m_presetArray = std::move(cells); }

    // The count tells an empty set handed over from no hand-over at all.
    void setDividerOffsets(const IFLayoutPresetOffset::Set& offsets) override
    {
        dividerOffsets = offsets;
        ++dividerHandOvers;
    }

    IFLayoutPresetOffset::Set dividerOffsets;
    int dividerHandOvers = 0;
};

// Keeps photos of two kinds, plain and four-fold, the way the collage canvas does: a photo whose
// kind does not match its cell is not handed out by layoutImageAtIndex and is replaced on creation.
class FakeCanvas : public IFLayoutManagerCanvas {
public:
    FakeCanvas(foundation::Size content, double spacing, foundation::Size border = {})
        : content(content), spacing(spacing), border(border)
    {
    }

    IFLayoutManagerPreset* layoutPreset() override { return preset.get(); }
    double cellSpacing() const override { return spacing; }
    foundation::Size contentSize() const override { return content; }
    foundation::Size canvasBorder() const override { return border; }
    std::size_t layoutImageCount() const override { return images.size(); }
    IFLayoutManagerImage* layoutImageAtIndex(std::size_t index) override
    {
        if (index >= images.size() || images[index]->fourFold != wantsFourFold(index))
            return nullptr;
        return images[index].get();
    }
    // Counts calls, including those that return null or an existing photo. With two photos, index
    // 2 appends a third and index 3 gives null, so the list never gets gaps.
    IFLayoutManagerImage* layoutImageCreateAtIndex(std::size_t index) override
    {
        ++created;
        if (index > images.size())
            return nullptr;
        if (index == images.size()) {
            images.push_back(std::make_unique<FakeImage>(wantsFourFold(index)));
            return images.back().get();
        }
        // The replacement keeps the photo size but starts with no cell, frame or recorded calls.
        // The old object is destroyed, so pointers to it become invalid.
        if (images[index]->fourFold != wantsFourFold(index))
            images[index] = std::make_unique<FakeImage>(wantsFourFold(index), images[index]->photo);
        return images[index].get();
    }
    // Unlike layoutImageAtIndex, this ignores the kind and returns null just for an index past the
    // end.
    IFLayoutManagerImage* listedLayoutImageAtIndex(std::size_t index) override
    {
        return index < images.size() ? images[index].get() : nullptr;
    }

    FakeImage& image(std::size_t index) { return *images.at(index); }
    void addImages(std::size_t count, foundation::Size photo = {})
    {
        // The list grows with each step, so its size is the index whose cell decides the new
        // photo's kind.
        for (std::size_t i = 0; i < count; ++i)
            images.push_back(std::make_unique<FakeImage>(wantsFourFold(images.size()), photo));
    }

    foundation::Size content;
    double spacing = 0;
    foundation::Size border;
    std::unique_ptr<FakePreset> preset;
    std::vector<std::unique_ptr<FakeImage>> images;
    int created = 0;

private:
    // Without a preset, or past its last cell, a photo counts as plain.
    bool wantsFourFold(std::size_t index) const
    {
        return preset && index < preset->cellCount() && preset->presetArray()[index]->isFourFoldReflected();
    }
};

}  // namespace layouttest
