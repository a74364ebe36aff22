// The page audit's checks on small hand-made dumps and pictures, and the WCAG 2 contrast formula on
// colour pairs whose ratios are widely published (to two places).

#include "tests/game/PageAudit.h"
#include "tests/support/Contrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using bdaudit::Finding;
using bdtest::RGB;

// A window of w x h points with the views' JSON inside.
std::string dumpOf(const std::string& views, int w = 100, int h = 100, const std::string& top = "")
{
    // Both fragments are pasted in as they stand: top must end with its own comma, and views is a
    // list of objects separated by commas, without brackets. An empty views gives a window with no
    // subviews. The window is not marked as clipping.
    return R"({"alerts":[],"keyboard":false,"named":[],"navigation":[],)" + top +
           R"("window":{"alpha":1,"class":"Window","frame":[0,0,)" + std::to_string(w) + "," +
           std::to_string(h) + R"(],"hidden":false,"tag":0,"subviews":[)" + views + "]}}";
}

// A label of the given frame, text colour, size and weight, with its text drawn in textFrame.
std::string label(const std::string& frame, const std::string& colour, int size = 12, bool bold = false,
                  const std::string& textFrame = "", const std::string& more = "")
{
    // The text frame defaults to the whole frame, so a test that gives one box has its contrast
    // read over that box. The extra fragment must start with a comma, because it follows the last
    // key.
    return R"({"alpha":1,"bold":)" + std::string(bold ? "true" : "false") +
           R"(,"class":"Label","cut":false,)" + R"("fontSize":)" + std::to_string(size) + R"(,"frame":)" +
           frame + R"(,"hidden":false,"lines":1,)" + R"("subviews":[],"tag":0,"text":"Hello","textColor":)" +
           colour + R"(,"textFrame":)" + (textFrame.empty() ? frame : textFrame) + R"(,"textWidth":30)" +
           more + "}";
}

// Carries no text, so checkContrast passes over it and reads only the labels put inside. Keys such
// as "clips", "cell" or "image" are absent, and so count as false or missing, unless the extra
// fragment adds them, again with a leading comma.
std::string view(const std::string& cls, const std::string& frame, const std::string& subviews = "",
                 const std::string& more = "")
{
    return R"({"alpha":1,"class":")" + cls + R"(","frame":)" + frame + R"(,"hidden":false,"subviews":[)" +
           subviews + R"(],"tag":0)" + more + "}";
}

// A picture of w x h pixels in one colour, with a rectangle of another.
platform::RGBAFrame picture(int w, int h, RGB ground, RGB ink = {}, int x = 0, int y = 0, int iw = 0,
                            int ih = 0)
{
    platform::RGBAFrame f;
    f.width = w;
    f.height = h;
    // Four bytes a pixel, row after row with no gap, which is what the index arithmetic below
    // counts on.
    f.pixels.resize(std::size_t(w) * h * 4);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            // The right and bottom edges are left out, so the default size of zero draws no
            // rectangle and the picture is one plain colour.
            const bool in = px >= x && px < x + iw && py >= y && py < y + ih;
            const RGB& c = in ? ink : ground;
            std::uint8_t* p = f.pixels.data() + (std::size_t(py) * w + px) * 4;
            p[0] = std::uint8_t(c.r);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.b);
            p[3] = 255;
        }
    return f;
}

// Returns a copy of what readPage made. The views' json pointers stay good in it because the copy
// shares the dump. The log is empty, so tests of the log rules set it afterwards.
bdaudit::Page page(const std::string& dump, platform::RGBAFrame shot = {})
{
    std::string error;
    auto p = bdaudit::readPage("test", dump, std::move(shot), &error);
    EXPECT_TRUE(p) << error;
    return p ? *p : bdaudit::Page{};
}

std::string joined(const std::vector<Finding>& findings)
{
    std::string all;
    for (const Finding& f : findings)
        all += f.check + ": " + f.what + "\n";
    return all;
}

// Reports every file as present at both scales, for the tests whose subject is the picture views
// and not the bundle.
bool everywhere(const std::string&)
{
    return true;
}

// --- WCAG 2 ---

struct Pair
{
    RGB a, b;
    double ratio;
};

TEST(PageAuditContrast, TheRatiosOfKnownColourPairsAreWCAGs)
{
    // Some pairs sit on either side of a limit: against white, grey 118 just passes 4.5 and grey
    // 119 just misses it, and grey 148 passes 3 while 149 misses it. The last needs a third
    // decimal, because 2.995 to two places could read as the limit itself.
    const Pair table[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{118, 118, 118}, {255, 255, 255}, 4.54}, {{119, 119, 119}, {255, 255, 255}, 4.48},
        {{255, 0, 0}, {255, 255, 255}, 4.0},      {{0, 0, 255}, {255, 255, 255}, 8.59},
        {{0, 128, 0}, {255, 255, 255}, 5.14},     {{255, 255, 0}, {255, 255, 255}, 1.07},
        {{148, 148, 148}, {255, 255, 255}, 3.03}, {{149, 149, 149}, {255, 255, 255}, 2.995},
        {{255, 255, 255}, {204, 204, 204}, 1.61},
    };
    for (const Pair& p : table)
    {
        // Half a unit of the second decimal, which is as much as a ratio published to two places
        // can tell.
        EXPECT_NEAR(bdtest::contrastRatio(p.a, p.b), p.ratio, 0.005) << p.a.r << "," << p.a.g << "," << p.a.b;
        EXPECT_NEAR(bdtest::contrastRatio(p.b, p.a), p.ratio, 0.005) << "either order";
    }
    // The two ends of the luminance scale. They give the largest ratio in the table: (1 + 0.05) /
    // (0 + 0.05) = 21.
    EXPECT_NEAR(bdtest::relativeLuminance({255, 255, 255}), 1.0, 1e-9);
    EXPECT_NEAR(bdtest::relativeLuminance({0, 0, 0}), 0.0, 1e-9);
}

TEST(PageAuditContrast, LargeAndBoldTextNeedThreeToOneTheRestFourAndAHalf)
{
    // The sizes sit on both sides of each limit, and the limit itself already counts as large:
    // 17.9 needs 4.5 where 18 needs 3, and bold text changes between 13 and 14.
    EXPECT_EQ(bdtest::requiredContrast(12, false), 4.5);
    EXPECT_EQ(bdtest::requiredContrast(17.9, false), 4.5);
    EXPECT_EQ(bdtest::requiredContrast(18, false), 3.0);
    EXPECT_EQ(bdtest::requiredContrast(13, true), 4.5);
    EXPECT_EQ(bdtest::requiredContrast(14, true), 3.0);
}

TEST(PageAuditContrast, TheBackgroundIsWhatLiesUnderTheTextButTheInk)
{
    // Grey text strokes over a white ground: the ground is behind it.
    const auto shot = picture(10, 10, {255, 255, 255}, {100, 100, 100}, 2, 2, 3, 6);
    // The strokes cover 3 x 6 = 18 of the 100 pixels, so white is the colour of the other 82.
    EXPECT_EQ(bdtest::backgroundBehindText(shot, {0, 0, 10, 10}, {100, 100, 100}), (RGB{255, 255, 255}));
    // White on white: nothing but the ink, which stands for the background too (a ratio of 1).
    const auto blank = picture(10, 10, {255, 255, 255});
    // The ink is 250 and the picture 255, so this also asks that a near match counts as ink. The
    // expected answer is the ink's own 250, not the 255 that was read.
    EXPECT_EQ(bdtest::backgroundBehindText(blank, {0, 0, 10, 10}, {250, 250, 250}), (RGB{250, 250, 250}));
    EXPECT_FALSE(bdtest::backgroundBehindText(blank, {20, 20, 5, 5}, {0, 0, 0})) << "outside the picture";
}

TEST(PageAuditContrast, WhiteTextOnLightGreyIsAFindingBlackOnWhiteIsNot)
{
    const std::string white = "[255,255,255,1]", black = "[0,0,0,1]";
    // The label's text over the picture's light grey (as the set-up sheets' buttons were).
    const auto grey = picture(100, 100, {204, 204, 204}, {255, 255, 255}, 12, 12, 20, 6);
    auto findings = bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", white)), grey));
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_EQ(findings[0].check, "contrast");
    EXPECT_NE(findings[0].what.find("1.61:1, needs 4.50:1"), std::string::npos) << findings[0].what;

    const auto paper = picture(100, 100, {255, 255, 255}, {0, 0, 0}, 12, 12, 20, 6);
    EXPECT_TRUE(bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", black)), paper)).empty());
}

TEST(PageAuditContrast, BigTextPassesAtThreeToOneAndSmallTextDoesNot)
{
    // Grey 148 on white: 3.03.
    const std::string grey = "[148,148,148,1]";
    // One picture serves all three cases, so size and weight alone decide: 3.03 is enough at 18
    // points and at bold 14, where 3 is needed, but not at plain 14, where 4.5 is.
    const auto paper = picture(100, 100, {255, 255, 255}, {148, 148, 148}, 12, 12, 20, 6);
    EXPECT_TRUE(bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", grey, 18)), paper)).empty());
    EXPECT_TRUE(bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", grey, 14, true)), paper)).empty());
    EXPECT_EQ(bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", grey, 14)), paper)).size(), 1u);
}

TEST(PageAuditContrast, ThePixelsAreReadAtTheSnapshotsScaleAndHiddenTextIsLeftOut)
{
    // A 2x picture: the text at points (10, 10) lies at pixels (20, 20); the grey box there.
    auto shot = picture(200, 200, {0, 0, 0}, {255, 255, 255}, 20, 20, 100, 20);
    const std::string dark = "[40,40,40,1]";
    auto findings = bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", dark)), shot));
    EXPECT_TRUE(findings.empty()) << "dark text on the white box, not on the black around it\n"
                                  << joined(findings);
    // The label itself is not marked hidden; its parent is. White on white would be a ratio of 1
    // and a finding, so an empty result shows that hiding reaches the subviews.
    const std::string behindHidden =
        dumpOf(R"({"alpha":1,"class":"View","frame":[0,0,100,100],"hidden":true,"tag":0,"subviews":[)" +
               label("[10,10,50,10]", "[255,255,255,1]") + "]}");
    EXPECT_TRUE(bdaudit::checkContrast(page(behindHidden, picture(100, 100, {255, 255, 255}))).empty());
    EXPECT_FALSE(bdaudit::checkContrast(page(dumpOf(label("[10,10,50,10]", dark)), {})).empty())
        << "without a snapshot the check says it cannot read the colours";
}

TEST(PageAuditContrast, TextUnderAModalLayerIsLeftOutTextBesideItIsNot)
{
    // White text on the white page, then a layer over part of the window.
    const auto paper = picture(100, 100, {255, 255, 255});
    // The text covers [10,10,50,10] and has a ratio of 1, so it is a finding wherever it is judged
    // at all. An empty result can only mean that the modal rule left it out.
    const std::string page1 = view("View", "[0,0,100,100]", label("[10,10,50,10]", "[255,255,255,1]"));
    struct Case
    {
        const char* what;
        std::string layers;
        // Whether the text must still be reported with these layers above it.
        bool found;
    };
    // In the alert's case the alert starts at 40, below the text, and the plain view before it
    // does the covering. The dialog at 30 covers the text only from 30 to 60, which is enough for
    // a dialog; the one at 70 starts past the text's end. The keyboard starts at 50, well below
    // the text's bottom at 20. The plain layer covers everything, but with no modal up that
    // excuses nothing.
    const Case cases[] = {
        {"no layer over it", "", true},
        {"an alert's dimming over the whole window",
         view("View", "[0,0,100,100]") + "," + view("AlertView", "[10,40,80,40]"), false},
        {"a dialog over it", view("VZSNDialog", "[5,5,90,90]"), false},
        {"a dialog over part of it", view("VZSNDialog", "[30,0,70,100]"), false},
        {"a dialog beside it", view("VZSNDialog", "[70,0,30,100]"), true},
        {"the keyboard over the window's lower half only", view("KeyboardView", "[0,50,100,50]"), true},
        {"a plain layer, with no modal up", view("View", "[0,0,100,100]"), true},
    };
    for (const Case& c : cases)
    {
        // The layers follow the page's view, which gives them higher indices and so puts them
        // above the text.
        const std::string views = page1 + (c.layers.empty() ? "" : "," + c.layers);
        const auto findings = bdaudit::checkContrast(page(dumpOf(views), paper));
        EXPECT_EQ(!findings.empty(), c.found) << c.what << "\n" << joined(findings);
    }
}

// --- Cut ---

std::string cutLabel(const std::string& frame, int textWidth)
{
    // The cut mark is set by hand and checkCut goes by it; nothing derives it from the two widths.
    // The needed width is a free argument, so each test can choose whether the text would fit its
    // row.
    return R"({"alpha":1,"bold":false,"class":"Label","cut":true,"fontSize":12,"frame":)" + frame +
           R"(,"hidden":false,"lines":1,"subviews":[],"tag":0,"text":"Second Player","textColor":[0,0,0,1],)" +
           R"("textFrame":)" + frame + R"(,"textWidth":)" + std::to_string(textWidth) + "}";
}

TEST(PageAuditCut, ACutTitleIsAFinding)
{
    // The label stands directly in the window, outside any row, so the allowance for an ellipsis
    // does not apply and the free space to its right is not looked at.
    const auto findings = bdaudit::checkCut(page(dumpOf(cutLabel("[0,0,40,20]", 70))));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].what.find("Label \"Second Player\" is cut (70 points wide in 40)"),
              std::string::npos)
        << findings[0].what;
    // A button goes through the same general branch, since the allowance is for the class "Label"
    // inside a row.
    const std::string button =
        R"({"alpha":1,"bold":true,"class":"Button","cut":true,"enabled":true,)"
        R"("fontSize":15,"frame":[0,0,40,20],"hidden":false,"subviews":[],"tag":0,)"
        R"("text":"Create a new account","textColor":[0,0,0,1],"textFrame":[0,0,40,20],)"
        R"("textWidth":150})";
    EXPECT_EQ(bdaudit::checkCut(page(dumpOf(button))).size(), 1u);
}

TEST(PageAuditCut, ARowsTextMayEndInAnEllipsisOnlyWhenTheRowHasNoRoom)
{
    // The row is 100 wide; the label at 10 is 40 wide and needs 70: there is room up to 100.
    const std::string roomy = view("TableViewCell", "[0,0,100,40]", cutLabel("[10,0,40,20]", 70));
    auto findings = bdaudit::checkCut(page(dumpOf(roomy)));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].what.find("though its row has room"), std::string::npos) << findings[0].what;
    // A score label at 60 beside it: no room left; nor when it needs more than the row.
    const std::string full = view("VZLeaderboardCell", "[0,0,100,40]",
                                  cutLabel("[10,0,40,20]", 70) + "," + label("[60,0,40,20]", "[0,0,0,1]"));
    EXPECT_TRUE(bdaudit::checkCut(page(dumpOf(full))).empty())
        << joined(bdaudit::checkCut(page(dumpOf(full))));
    // With nothing beside it the limit is the row's edge at 100, but the text would end at 210.
    const std::string narrow = view("TableViewCell", "[0,0,100,40]", cutLabel("[10,0,40,20]", 200));
    EXPECT_TRUE(bdaudit::checkCut(page(dumpOf(narrow))).empty());
    // A view beside it but on another line of the row is no obstacle.
    const std::string below = view("TableViewCell", "[0,0,100,40]",
                                   cutLabel("[10,0,40,20]", 70) + "," + label("[60,20,40,20]", "[0,0,0,1]"));
    EXPECT_EQ(bdaudit::checkCut(page(dumpOf(below))).size(), 1u);
    // A row is what the dump marks as one, whatever its class is called.
    const std::string marked = view("VZAchievementProgressionList", "[0,0,100,40]",
                                    cutLabel("[10,0,40,20]", 200), R"(,"cell":true)");
    EXPECT_TRUE(bdaudit::checkCut(page(dumpOf(marked))).empty())
        << joined(bdaudit::checkCut(page(dumpOf(marked))));
    // The same views without the mark: the label now has no row, so the same cut is reported.
    const std::string unmarked =
        view("VZAchievementProgressionList", "[0,0,100,40]", cutLabel("[10,0,40,20]", 200));
    EXPECT_EQ(bdaudit::checkCut(page(dumpOf(unmarked))).size(), 1u);
}

// --- Frames ---

TEST(PageAuditFrames, AViewOutsideTheWindowOrItsParentIsAFinding)
{
    // The button ends at 120 in a window of 100, beyond the one point of slack. Its parent is the
    // window, so the parent rule adds no second finding.
    const std::string out = view("Button", "[80,10,40,20]");
    auto findings = bdaudit::checkFrames(page(dumpOf(out)));
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_NE(findings[0].what.find("outside the window"), std::string::npos);

    // The button ends at 70, inside the window but past its parent's 50. The parent does not clip,
    // hence "sticks out of" and not "is cut off by".
    const std::string sticking = view("View", "[0,0,50,50]", view("Button", "[30,10,40,20]"));
    findings = bdaudit::checkFrames(page(dumpOf(sticking)));
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_NE(findings[0].what.find("sticks out of View"), std::string::npos) << findings[0].what;

    // Once outside the window, what it holds is not told again.
    const std::string nested = view("View", "[90,0,50,50]", view("Label", "[95,0,10,10]"));
    EXPECT_EQ(bdaudit::checkFrames(page(dumpOf(nested))).size(), 1u);
}

TEST(PageAuditFrames, AScrollingParentShowsPartOfItsContentByDesign)
{
    // Rows below the table's bottom are scrolled out of sight, not out of their frame.
    const std::string table =
        view("TableView", "[0,0,100,50]",
             view("TableViewCell", "[0,0,100,40]") + "," + view("TableViewCell", "[0,40,100,40]") + "," +
                 view("TableViewCell", "[0,80,100,40]"),
             R"(,"clips":true)");
    const auto findings = bdaudit::checkFrames(page(dumpOf(table)));
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

TEST(PageAuditFrames, SiblingCellsOrButtonsThatOverlapAreAFinding)
{
    // The rows share the band from 30 to 40 over the full width. Their classes differ, so this
    // also shows that any two cells are compared, not only two of the same class.
    const std::string rows = view("TableView", "[0,0,100,100]",
                                  view("TableViewCell", "[0,0,100,40]") + "," +
                                      view("VZGameDiscoveryImageHyperlinkCell", "[0,30,100,40]"),
                                  R"(,"clips":true)");
    auto findings = bdaudit::checkFrames(page(dumpOf(rows)));
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_NE(findings[0].what.find("overlap"), std::string::npos);
    // Rows that touch do not overlap; a label over a button is not two buttons.
    const std::string touching = view("View", "[0,0,100,100]",
                                      view("Button", "[0,0,50,20]") + "," + view("Button", "[50,0,50,20]") +
                                          "," + view("Label", "[10,0,60,20]"));
    findings = bdaudit::checkFrames(page(dumpOf(touching)));
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

// --- Pictures ---

TEST(PageAuditPictures, APictureViewWithoutAPictureIsAFinding)
{
    // The first view lacks the "image" key and is the finding. The second has it, and the third
    // has no size, so there is nothing to show a picture in.
    const std::string views = view("VZImageView", "[0,0,40,40]") + "," +
                              view("VZImageView", "[50,0,40,40]", "", R"(,"image":"48 x 48")") + "," +
                              view("ImageView", "[0,50,0,0]");
    const auto findings = bdaudit::checkPictures(page(dumpOf(views)), {}, everywhere);
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    EXPECT_NE(findings[0].what.find("VZImageView [0, 0, 40, 40] in Window shows no picture"),
              std::string::npos);
}

TEST(PageAuditPictures, EveryPictureAskedForIsInTheBundleAtOneAndTwoX)
{
    // Ends with a comma because dumpOf puts the window straight after it.
    const std::string top =
        R"("pictures":[{"found":true,"name":"A.png"},{"found":false,"name":"VZButtonReplyToThread.png"},)"
        R"({"found":true,"name":"B.png"}],)";
    // A is there at both scales, B at 1x only and the third name not at all, so one picture is
    // clean and each of the others gives one finding of its own kind.
    const auto bundle = [](const std::string& file)
    { return file == "A.png" || file == "A@2x.png" || file == "B.png"; };
    auto findings = bdaudit::checkPictures(page(dumpOf("", 100, 100, top)), {}, bundle);
    ASSERT_EQ(findings.size(), 2u) << joined(findings);
    EXPECT_NE(findings[0].what.find("VZButtonReplyToThread.png, which is not in the bundle"),
              std::string::npos);
    EXPECT_NE(findings[1].what.find("B.png has no @2x"), std::string::npos);
    // What an earlier page asked for is that page's finding.
    findings = bdaudit::checkPictures(page(dumpOf("", 100, 100, top)), {"VZButtonReplyToThread.png", "B.png"},
                                      bundle);
    EXPECT_TRUE(findings.empty()) << joined(findings);
    // The names are listed whether found or not, so the missing picture counts among the three.
    EXPECT_EQ(bdaudit::askedPictures(page(dumpOf("", 100, 100, top))).size(), 3u);
}

// --- Finished ---

// A loading screen still up is one finding of its own; what it is made of is not judged as the
// page's (its strip reaches past its edges, its picture is drawn as it turns).
TEST(PageAuditFinished, TheLoadingScreensOwnPartsAreNotThePagesFindings)
{
    // The strip holds one fault of each kind: a picture view without a picture, and a view that
    // starts at -10 and so leaves both the strip and the window.
    const std::string strip = view("View", "[0,40,50,20]",
                                   view("ImageView", "[20,40,10,10]") + "," + view("View", "[-10,40,80,10]"));
    const std::string loading = view("VZLoadingView", "[0,0,50,100]", strip);
    const bdaudit::Page shown = page(dumpOf(loading));
    EXPECT_TRUE(bdaudit::checkFrames(shown).empty()) << joined(bdaudit::checkFrames(shown));
    EXPECT_TRUE(bdaudit::checkPictures(shown, {}, everywhere).empty());
    const auto finished = bdaudit::checkFinished(shown);
    ASSERT_EQ(finished.size(), 1u) << joined(finished);
    EXPECT_EQ(finished[0].what, "the loading screen still shows");
    // The same parts outside a loading screen are the page's.
    const bdaudit::Page plain = page(dumpOf(strip));
    // One finding and not two: the view at -10 is reported as outside the window, which keeps the
    // parent rule from naming it again.
    EXPECT_EQ(bdaudit::checkFrames(plain).size(), 1u) << joined(bdaudit::checkFrames(plain));
    EXPECT_EQ(bdaudit::checkPictures(plain, {}, everywhere).size(), 1u);
}

TEST(PageAuditFinished, ASpinnerStillTurningIsAFindingAStoppedOneIsNot)
{
    // The "spinning" value is the one difference between the two dumps, so the result follows the
    // mark and not the class.
    const std::string turning = view("ActivityIndicatorView", "[40,40,20,20]", "", R"(,"spinning":true)");
    EXPECT_EQ(bdaudit::checkFinished(page(dumpOf(turning))).size(), 1u);
    const std::string stopped = view("ActivityIndicatorView", "[40,40,20,20]", "", R"(,"spinning":false)");
    EXPECT_TRUE(bdaudit::checkFinished(page(dumpOf(stopped))).empty());
}

TEST(PageAuditFinished, AFailedRequestNeedsAnAlertOrAnErrorPage)
{
    auto p = page(dumpOf(label("[0,0,50,20]", "[0,0,0,1]")));
    // Three requests, of which one counts: the 404. The second fails too but is for a picture, and
    // the third ended with 200.
    p.log = {"ui script: request GET https://127.0.0.1:8800/users/@me/news.xml: 404",
             "ui script: request GET https://img.example/a.png: failed: A server with the specified hostname "
             "could not be found.",
             "ui script: request GET https://127.0.0.1:8800/users/@me.xml: 200"};
    auto findings = bdaudit::checkFinished(p);
    ASSERT_EQ(findings.size(), 1u) << joined(findings) << "a picture fails quietly";
    EXPECT_NE(findings[0].what.find("news.xml: 404"), std::string::npos) << findings[0].what;

    std::string withAlert = dumpOf("");
    // The 11 characters replaced are the empty alerts entry exactly as dumpOf writes it, so a
    // change of that text there must be followed here.
    withAlert.replace(withAlert.find("\"alerts\":[]"), 11,
                      R"("alerts":[{"buttons":["OK"],"message":"m","title":"t"}])");
    auto alert = page(withAlert);
    // The same log as before, so the alert is what silences the finding.
    alert.log = p.log;
    EXPECT_TRUE(bdaudit::checkFinished(alert).empty()) << joined(bdaudit::checkFinished(alert));
}

// --- Log ---

TEST(PageAuditLog, TheLinesThatShowAFaultAreFindingsOnceEach)
{
    auto p = page(dumpOf(""));
    // Five lines give three findings: the repeated cell line counts once, the unknown key once,
    // and the tap not at all. The failed picture counts here because of its unknown host, although
    // checkFinished passes over failed pictures.
    p.log = {"VZTableSectionRows: no cell named \"\"", "VZTableSectionRows: no cell named \"\"",
             "VZResource: VZUser received unknown key \"foo\"", "ui script: line 3: tap Done",
             "ui script: request GET https://img.example/a.png: failed: A server with the specified hostname "
             "could not be found."};
    const auto findings = bdaudit::checkLog(p);
    ASSERT_EQ(findings.size(), 3u) << joined(findings);
    EXPECT_EQ(findings[0].check, "log");
}

TEST(PageAuditRead, AnUnreadableDumpIsRefusedWithItsReason)
{
    std::string error;
    // The first text does not parse; the second parses but has no window. The second refusal
    // replaces the reason left by the first, so the same string can be used for both.
    EXPECT_FALSE(bdaudit::readPage("x", "{not json", {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(bdaudit::readPage("x", "{}", {}, &error));
    EXPECT_EQ(error, "the dump has no window");
}

} // namespace
