/*
 * Feeds the game discovery list and builds its rows. The list controller supplies the category
 * request, the scope and a footer, and leaves the table itself to its base class. Both row classes
 * create their subviews once in initVZTableCellHelper and fill them in onResourceChanged, which
 * leaves the row as it was when the resource has another type. The category row also has a
 * layoutSubviews, where widths, arrow and backgrounds are set again on each pass. The news page
 * holds one item, set directly or from a parameter dictionary, and forms its request path from
 * that item's id.
 */
#include "kit/pages/dashboard/VZGameDiscoveryController.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"

using platform::Rect;
using platform::Ref;

namespace
{
Ref<platform::PlatformImage> kitImage(const std::string& name)
{
    return Ref<platform::PlatformImage>(VZImageLoader::loadImage(name).get());
}

// The rows' heights: their framed icons (64 and 58 high) with 6 points above and below.
constexpr float kCategoryRowHeight = 76;
constexpr float kNewsRowHeight = 70;

// A missing image gives the clear colour instead of a null one, so the view still gets a
// background and shows what lies behind it.
Ref<platform::Color> pattern(const std::string& name)
{
    Ref<platform::PlatformImage> image = kitImage(name);
    return image ? platform::Color::colorWithPatternImage(image) : platform::Color::clearColor();
}

Ref<platform::View> lineView(Rect frame, const std::string& patternName)
{
    auto v = platform::View::viewWithFrame(frame);
    v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    v->setBackgroundColor(pattern(patternName));
    return v;
}

Ref<platform::Label> label(platform::View& parent, Rect frame, float size, bool bold)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(bold ? platform::Font::boldSystemFontOfSize(size) : platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    parent.addSubview(l.get());
    return l;
}

// The image is set together with its name because onResourceChanged reads imageName() back when it
// swaps in the stretchable version.
Ref<platform::ImageView> iconFrameView(platform::View& parent, Rect frame)
{
    auto v = platform::make<platform::ImageView>();
    (void)v->initWithFrame(frame);
    v->setImage(kitImage("VZGameDiscoveryIconFrame.png"), "VZGameDiscoveryIconFrame.png");
    parent.addSubview(v.get());
    return v;
}
} // namespace

// --- the games tab ---

void VZGameDiscoveryController::doIndexActionWithPage(unsigned, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    (void)VZGameDiscoveryService::getGameDiscoveryCategories(onSuccess, onFailure);
}

void VZGameDiscoveryController::viewWillAppear(bool animated)
{
    // Set ahead of the base call, so that the base class's appearance code already runs with this
    // scope.
    setScope(2);
    VZPlayedGameController::viewWillAppear(animated);
    // The tab always shows the top level; the empty name keeps the scope a discovery page's.
    const int scope = this->scope();
    setTargetDiscoveryPageName("");
    // Puts back the scope read after the base call, not a fixed 2, so a change made by the base
    // class survives.
    setScope(scope);
}

// The footer comes after the base class's loading, since addFooter measures view() and attaches
// itself to tableView().
void VZGameDiscoveryController::viewDidLoad()
{
    VZPlayedGameController::viewDidLoad();
    addFooter();
}

void VZGameDiscoveryController::addFooter()
{
    float w = view()->frame().size.width;
    // When the page's view is a framing wrapper, the footer takes the width of the content inside
    // it, not that of the wrapper.
    if (auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(view()); wrapper && wrapper->wrappedView())
        w = wrapper->wrappedView()->frame().size.width;
    m_footer = platform::View::viewWithFrame({0, 0, w, 32});
    m_footer->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_footer->setBackgroundColor(pattern("VZGameDiscoveryGreyBG.png"));
    m_footer->addSubview(lineView({0, 0, w, 1}, "VZGameDiscoveryDividerTop.png").get());
    // The footer is 32 points high, so a one-point line at y 31 lies on its last row.
    m_footer->addSubview(lineView({0, 31, w, 1}, "VZGameDiscoveryDividerBottom.png").get());
    auto text = platform::Label::labelWithFrame({0, 0, w, 32});
    text->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    text->setBackgroundColor(platform::Color::clearColor());
    text->setFont(platform::Font::boldSystemFontOfSize(14));
    text->setTextColor(platform::Color::whiteColor());
    text->setShadowColor(platform::Color::blackColor());
    text->setShadowOffset({0, -1});
    text->setTextAlignment(platform::TextAlignment::Center);
    text->setMinimumFontSize(10);
    // In a narrow footer the text may shrink from 14 points, but not below the minimum of 10 set
    // above.
    text->setAdjustsFontSizeToFitWidth(true);
    text->setText(kFooterText);
    m_footer->addSubview(text.get());
    // Without a table the footer is still built and kept in m_footer, where footerView() finds it.
    if (platform::TableView* table = tableView())
        table->setTableFooterView(m_footer);
}

// --- category row ---

void VZGameDiscoveryCategoryCell::initVZTableCellHelper(const std::string& name)
{
    // The base setup has to run first: the code below dereferences contentView() without a test.
    VZTableCellHelper::initVZTableCellHelper(name);
    // The row is as tall as its framed icon with its margins; the table takes a row's height from
    // its cell.
    setFrame({0, 0, 320, kCategoryRowHeight});
    platform::View& content = *contentView();
    topDividerView = platform::View::viewWithFrame({0, 0, 320, 1});
    bottomDividerView = platform::View::viewWithFrame({0, 75, 320, 1});
    // The lines run the row's width, as the table sizes it.
    for (platform::View* line : {topDividerView.get(), bottomDividerView.get()})
        line->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    content.addSubview(topDividerView.get());
    content.addSubview(bottomDividerView.get());
    // The frame spans x 6 to 124 and y 6 to 70. The icon spans 13 to 117 and 12 to 64, which
    // leaves 7 points at the sides and 6 above and below. It is added after the frame and so lies
    // on top of it.
    iconFrame = iconFrameView(content, {6, 6, 118, 64});
    iconView = VZImageView::imageViewWithFrame({13, 12, 104, 52});
    // A category the server gives no icon shows a game's icon rather than an empty frame.
    iconView->setDefaultImage(kitImage("VZDefaultApplicationIcon.png"));
    content.addSubview(iconView.get());
    textContentView = platform::View::viewWithFrame({137, 0, 143, 76});
    content.addSubview(textContentView.get());
    nameLabel = label(*textContentView, {0, 8, 143, 20}, 15, true);
    subtextLabel = label(*textContentView, {0, 30, 143, 18}, 12, false);
    secondaryTextLabel = label(*textContentView, {0, 50, 143, 18}, 11, false);
    // The row stands on the dark grey discovery backdrop, as the footer does: white text over a dark
    // shadow.
    for (platform::Label* l : {nameLabel.get(), subtextLabel.get(), secondaryTextLabel.get()})
    {
        l->setTextColor(platform::Color::whiteColor());
        l->setShadowColor(platform::Color::blackColor());
        l->setShadowOffset({0, -1});
    }
    disclosureView = platform::make<platform::ImageView>();
    (void)disclosureView->initWithFrame({298, 29, 12, 18});
    content.addSubview(disclosureView.get());
}

void VZGameDiscoveryCategoryCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto category = platform::ref_cast<VZGameDiscoveryCategory>(resource);
    if (!category)
        return;
    // Caps of 21 points at the left and 19 at the top keep the image's corners whole when
    // layoutSubviews widens the frame. The name is passed along again so that imageName() stays
    // valid. A reused row repeats this with the same caps.
    if (auto image = iconFrame->image())
        iconFrame->setImage(image->stretchableImageWithLeftCapWidth(21, 19), iconFrame->imageName());
    iconView->setUnframed(true);
    iconView->setImageUrl(category->iconUrl);
    iconView->setShouldScaleImageToFillRect(false);
    nameLabel->setText(category->name);
    subtextLabel->setText(category->subtext);
    secondaryTextLabel->setText(category->secondaryText);
}

void VZGameDiscoveryCategoryCell::layoutSubviews()
{
    VZTableCellHelper::layoutSubviews();
    // Changes the width only; position and height stay as the setup chose them, so repeated passes
    // give the same result.
    auto widen = [](platform::View& v, float width)
    {
        const Rect f = v.frame();
        v.setFrame({f.origin.x, f.origin.y, width, f.size.height});
    };
    if (vz::ui::isInLandscapeMode())
    {
        // Frame and icon both grow by 46 points (118 to 164, 104 to 150), which keeps the 7-point
        // margin: the frame ends at 170, the icon at 163.
        widen(*iconFrame, 164);
        widen(*iconView, 150);
    }
    else
    {
        widen(*iconFrame, 118);
        widen(*iconView, 104);
        textContentView->setFrame({137, 0, 143, frame().size.height});
    }
    const Rect d = disclosureView->frame();
    // The arrow follows the right edge: a row 320 wide at x 0 puts it at 298, as in the setup, and
    // its 12 points of width leave 10 free.
    disclosureView->setFrame(
        {frame().origin.x + frame().size.width - 22, d.origin.y, d.size.width, d.size.height});
    const std::string arrow =
        vz::ui::isLargeScreen() ? "VZCustomDisclosureIPad.png" : "VZCustomDisclosure.png";
    // Layout runs often, so the image is loaded only when the wanted name differs from the one
    // already set.
    if (disclosureView->imageName() != arrow)
        disclosureView->setImage(kitImage(arrow), arrow);
    // Background views are created only while the row lacks one of this class. Without the test
    // each layout pass would install new ones. The colours below are applied on every pass.
    if (!dynamic_cast<VZTableCellBackgroundView*>(backgroundView()))
    {
        setBackgroundView(VZTableCellBackgroundView::defaultBackgroundView());
        setSelectedBackgroundView(VZTableCellBackgroundView::defaultBackgroundView());
    }
    if (backgroundView())
        backgroundView()->setBackgroundColor(pattern("VZGameDiscoveryGreyBG.png"));
    if (selectedBackgroundView())
        selectedBackgroundView()->setBackgroundColor(pattern("VZGameDiscoveryGreyBGSelected.png"));
    // The setup gives the dividers no colour; they get their patterns here, at layout.
    topDividerView->setBackgroundColor(pattern("VZGameDiscoveryDividerTop.png"));
    bottomDividerView->setBackgroundColor(pattern("VZGameDiscoveryDividerBottom.png"));
}

// --- news row and page ---

void VZGameDiscoveryNewsItemCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kNewsRowHeight});
    platform::View& content = *contentView();
    iconFrame = iconFrameView(content, {6, 6, 58, 58});
    // The 48-point icon sits 5 points inside its 58-point frame: 11 to 59 within 6 to 64.
    iconView = VZImageView::imageViewWithFrame({11, 11, 48, 48});
    content.addSubview(iconView.get());
    titleLabel = label(content, {72, 10, 220, 22}, 15, true);
    subtitleLabel = label(content, {72, 34, 220, 30}, 12, false);
    // The label's 30 points of height hold two lines of 12-point text; a longer subtitle is cut
    // there.
    subtitleLabel->setNumberOfLines(2);
}

void VZGameDiscoveryNewsItemCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto item = platform::ref_cast<VZGameDiscoveryNewsItem>(resource);
    if (!item)
        return;
    if (auto image = iconFrame->image())
        iconFrame->setImage(image->stretchableImageWithLeftCapWidth(21, 19), iconFrame->imageName());
    iconView->setImageUrl(item->iconUrl);
    titleLabel->setText(item->title);
    subtitleLabel->setText(item->subtitle);
}

void VZGameDiscoveryNewsItemController::customLoader(const platform::Dictionary& params)
{
    // A missing or empty id leaves the current item untouched. Otherwise a new item is made that
    // carries nothing but the id, which is all getAction needs.
    if (const platform::Value* v = params.find("newsItemId"); v && !v->stringValue().empty())
    {
        auto item = platform::make<VZGameDiscoveryNewsItem>();
        item->setResourceId(v->stringValue());
        m_newsItem = item;
    }
}

// An item with id 42 gives "game_discovery_news_items/42.iphone". The item has to be set before
// the path is asked for, as without one the id part is empty.
std::string VZGameDiscoveryNewsItemController::getAction()
{
    return "game_discovery_news_items/" + (m_newsItem ? m_newsItem->resourceId() : std::string()) + ".iphone";
}
