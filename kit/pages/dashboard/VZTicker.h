#pragma once
// The ticker strip above the dashboard's tabs: the proxy that holds the server's one-line messages
// and hands them out in turn (asking the server once, page 1, while nobody has answered yet), and
// the strip that scrolls one message at a time from right to left at 75 points a second, with a
// close button at its right end. Main thread only.

#include "kit/kernel/VZDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

class VZPaginatedSeries;

class VZTickerProxyRecipient
{
public:
    virtual ~VZTickerProxyRecipient() = default;
    virtual void newTickerMessage(const std::string& text) = 0;
};

class VZTickerProxy : public platform::Object, public VZCallbackable
{
public:
    // The process's one proxy, made on first use.
    [[nodiscard]] static VZTickerProxy& instance();
    static void queueNewMessage(const std::string& text);
    static void getNextMessage(VZTickerProxyRecipient* recipient);
    static void neverMind(VZTickerProxyRecipient* recipient);
    // Forgets the messages and the recipient (kit shutdown, tests).
    static void reset();

    bool canReceiveCallbacksNow() override { return true; }
    void _tickerMessagesRecieved(platform::Ref<VZPaginatedSeries> page);
    void _tickerRequestFailed() {}

    [[nodiscard]] const std::optional<std::vector<std::string>>& tickerMessages() const { return m_messages; }
    [[nodiscard]] std::uint32_t currMessageIndex() const { return m_index; }
    [[nodiscard]] VZTickerProxyRecipient* recipient() const { return m_recipient; }

private:
    void handOut(VZTickerProxyRecipient* recipient);
    void kickTicker();

    std::optional<std::vector<std::string>> m_messages;
    std::uint32_t m_index = 0;
    VZTickerProxyRecipient* m_recipient = nullptr;
};

// Both optional.
class VZTickerViewDelegate
{
public:
    virtual ~VZTickerViewDelegate() = default;
    [[nodiscard]] virtual bool respondsToTextFinishedScrolling() const { return true; }
    virtual void textFinishedScrolling() {}
    [[nodiscard]] virtual bool respondsToOnXPressed() const { return true; }
    virtual void onXPressed() {}
};

class VZTickerView : public platform::View
{
public:
    static constexpr float kPointsPerSecond = 75.0f;

    [[nodiscard]] bool initWithDelegate(VZTickerViewDelegate* delegate, platform::Rect frame);
    // Not retained.
    void setDelegate(VZTickerViewDelegate* delegate);
    [[nodiscard]] VZTickerViewDelegate* delegate() const { return m_delegate; }
    // Scrolls the text once; dropped while another one scrolls.
    void setText(const std::string& text);
    [[nodiscard]] std::string text() const;
    [[nodiscard]] bool scrollInProgress() const { return m_scrollInProgress; }
    [[nodiscard]] platform::View* cropView() const { return m_cropView.get(); }
    [[nodiscard]] platform::Label* label() const { return m_label.get(); }
    [[nodiscard]] platform::Button* xButton() const { return m_xButton.get(); }
    [[nodiscard]] platform::ImageView* barView() const { return m_barView.get(); }
    [[nodiscard]] const char* className() const override { return "VZTickerView"; }

private:
    void commonInit();
    void scrollDidStop();

    platform::Ref<platform::View> m_cropView;
    platform::Ref<platform::Label> m_label;
    platform::Ref<platform::Button> m_xButton;
    platform::Ref<platform::ImageView> m_barView;
    VZTickerViewDelegate* m_delegate = nullptr;
    bool m_scrollInProgress = false;
};
