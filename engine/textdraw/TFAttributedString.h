#pragma once
// Text with attributes attached to ranges of its UTF-16 units, kept as a list of attribute runs:
// each run starts at a unit index and holds a dictionary; it reaches the next run's start, the last
// one the end of the text. There is always a run at 0, run starts strictly increase, and after
// every edit no two neighbouring runs have equal dictionaries.
//
// Values under a key are fonts, colours, integers, reals or strings; two values are equal when
// they are of one kind and equal as that kind (fonts and colours by their own isEqual).
//
// Out-of-range indexes in the queries throw platform::Exception named "NSRangeException". The
// editing operations do not check their ranges; they clamp them to the text, so a bad range edits
// less but never corrupts the string.

#include "engine/textdraw/TFFont.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/StringDrawing.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

inline constexpr const char* TFFontAttributeName = "TFFontAttributeName";
inline constexpr const char* TFForegroundColorAttributeName = "TFForegroundColorAttributeName";
inline constexpr const char* TFBackgroundColorAttributeName = "TFBackgroundColorAttributeName";
inline constexpr const char* TFUnderlineStyleAttributeName = "TFUnderlineStyleAttributeName";

using TFAttributeValue =
    std::variant<platform::Ref<TFFont>, platform::Ref<platform::Color>, long long, double, std::string>;
using TFAttributes = std::map<std::string, TFAttributeValue>;

[[nodiscard]] bool tfValuesEqual(const TFAttributeValue& a, const TFAttributeValue& b);
[[nodiscard]] bool tfAttributesEqual(const TFAttributes& a, const TFAttributes& b);
[[nodiscard]] std::string tfDescribe(const TFAttributeValue& v);

// Enumeration options.
enum : unsigned
{
    TFAttributedStringEnumerationReverse = 2,
    TFAttributedStringEnumerationLongestEffectiveRangeNotRequired = 0x100000,
};

struct TFAttributeRun
{
    std::size_t index = 0; //!< first unit of the run
    TFAttributes attributes;

    friend bool operator==(const TFAttributeRun& a, const TFAttributeRun& b)
    {
        return a.index == b.index && tfAttributesEqual(a.attributes, b.attributes);
    }
    // "<TFAttributeRun: %p index=%lu attributes={k=v k=v}>"
    [[nodiscard]] std::string description() const;
};

class TFMutableAttributedString;

class TFAttributedString : public platform::Object
{
public:
    using AttributesBlock = std::function<void(const TFAttributes&, platform::Range, bool& stop)>;
    using AttributeBlock = std::function<void(const TFAttributeValue* value, platform::Range, bool& stop)>;

    [[nodiscard]] static platform::Ref<TFAttributedString>
    attributedString(const std::string& text, const TFAttributes& attributes = {});

    [[nodiscard]] bool init();
    [[nodiscard]] bool initWithString(const std::string& text);
    [[nodiscard]] bool initWithString(const std::string& text, const TFAttributes& attributes);
    [[nodiscard]] bool initWithAttributedString(const TFAttributedString& other);

    [[nodiscard]] std::size_t length() const { return buffer_.size(); }
    [[nodiscard]] std::string string() const { return platform::fromUTF16(buffer_); }
    [[nodiscard]] const std::u16string& units() const { return buffer_; }
    [[nodiscard]] const std::vector<TFAttributeRun>& attributes() const { return runs_; }

    // The dictionary of the run holding index (below the length) and that run's range.
    [[nodiscard]] TFAttributes attributesAtIndex(std::size_t index, platform::Range* effectiveRange) const;
    [[nodiscard]] std::optional<TFAttributeValue> attribute(const std::string& key, std::size_t index,
                                                            platform::Range* effectiveRange) const;
    // The longest range around index, inside limit, over which the dictionary (or the key's value)
    // stays the same.
    [[nodiscard]] TFAttributes attributesAtIndex(std::size_t index, platform::Range* longestEffectiveRange,
                                                 platform::Range rangeLimit) const;
    [[nodiscard]] std::optional<TFAttributeValue> attribute(const std::string& key, std::size_t index,
                                                            platform::Range* longestEffectiveRange,
                                                            platform::Range rangeLimit) const;

    [[nodiscard]] platform::Ref<TFMutableAttributedString>
    attributedSubstringFromRange(platform::Range range) const;

    // The block may edit the string; the ranges of later runs are shifted by the change in length.
    void enumerateAttributesInRange(platform::Range range, unsigned options,
                                    const AttributesBlock& block) const;
    void enumerateAttribute(const std::string& key, platform::Range range, unsigned options,
                            const AttributeBlock& block) const;

    [[nodiscard]] bool isEqualToAttributedString(const TFAttributedString& other) const;
    // An immutable string answers itself; a mutable one a new immutable copy.
    [[nodiscard]] virtual platform::Ref<TFAttributedString> copy() const;
    [[nodiscard]] platform::Ref<TFMutableAttributedString> mutableCopy() const;

    [[nodiscard]] std::string description() const;

    // Drawing and measuring with the runs' fonts, colours and underline (TFStringDrawing.cpp).
    // The drawing calls draw into the current context (y down) and answer the laid-out size; the
    // sizing calls answer it rounded up to whole points.
    platform::Size drawInRect(platform::Rect rect, platform::LineBreakMode mode,
                              platform::TextAlignment alignment, unsigned numberOfLines) const;
    platform::Size drawInRect(platform::Rect rect, platform::LineBreakMode mode,
                              platform::TextAlignment alignment) const;
    platform::Size drawInRect(platform::Rect rect, platform::LineBreakMode mode) const;
    platform::Size drawInRect(platform::Rect rect) const;
    platform::Size drawAtPoint(platform::Point point, float width, platform::LineBreakMode mode) const;
    platform::Size drawAtPoint(platform::Point point) const;
    [[nodiscard]] platform::Size sizeConstrainedToSize(platform::Size size, platform::LineBreakMode mode,
                                                       unsigned numberOfLines) const;
    [[nodiscard]] platform::Size sizeConstrainedToSize(platform::Size size,
                                                       platform::LineBreakMode mode) const;
    [[nodiscard]] platform::Size sizeConstrainedToSize(platform::Size size) const;
    [[nodiscard]] platform::Size size() const;

    // The position of the last run whose start is not after index.
    [[nodiscard]] std::size_t indexOfEffectiveAttributeRunForIndex(std::size_t index) const;

protected:
    [[nodiscard]] platform::Range runRange(std::size_t position) const;

    std::u16string buffer_;                              //!< the text
    std::vector<TFAttributeRun> runs_{TFAttributeRun{}}; //!< at least one, the first at 0
};

class TFMutableAttributedString : public TFAttributedString
{
public:
    [[nodiscard]] static platform::Ref<TFMutableAttributedString>
    attributedString(const std::string& text, const TFAttributes& attributes = {});

    void setAttributes(const TFAttributes& attributes, platform::Range range);
    void addAttributes(const TFAttributes& attributes, platform::Range range);
    void addAttribute(const std::string& key, const TFAttributeValue& value, platform::Range range);
    void removeAttribute(const std::string& key, platform::Range range);

    // The new text takes no attributes.
    void replaceCharactersInRange(platform::Range range, const std::string& text);
    void replaceCharactersInRange(platform::Range range, const TFAttributedString& text);
    void insertAttributedString(const TFAttributedString& text, std::size_t index);
    void appendAttributedString(const TFAttributedString& text);
    // Deleting everything keeps one run at 0 with the dictionary of the first deleted run.
    void deleteCharactersInRange(platform::Range range);
    void setAttributedString(const TFAttributedString& text);

    [[nodiscard]] platform::Ref<TFAttributedString> copy() const override;

    // The steps of the edits. Splits runs at the range's ends and answers the positions of the
    // runs inside it.
    [[nodiscard]] platform::Range rangeOfAttributeRunsForRange(platform::Range range);
    void offsetRunsInRange(platform::Range positions, std::ptrdiff_t offset);
    // Merges runs equal to their predecessor, from the run before the positions to the one after.
    void cleanupAttributesInRange(platform::Range positions);

private:
    [[nodiscard]] platform::Range clamped(platform::Range range) const;
    void editAttributes(platform::Range range, const std::function<void(TFAttributes&)>& change);
    // Drops empty runs and runs at or past the end, then merges equal neighbours.
    void normalize();
};
