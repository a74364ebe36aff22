#pragma once
// A ready-made connect / disconnect button on a session (the shared one unless set): it shows the
// login picture of its style while the session is disconnected and the logout picture while it is
// connected, follows the session's logins and logouts, and on a tap logs out or shows a new login
// dialog. Main thread only.

#include "kit/facebook/SNDialog.h"
#include "kit/facebook/SNSession.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

class SNLoginButton : public platform::Control, public SNSessionDelegate
{
public:
    enum Style : int
    {
        Normal = 0,
        Wide = 1,
    };

    SNLoginButton() = default;
    ~SNLoginButton() override;
    // A button of the frame (of its picture's size when the frame is empty).
    static platform::Ref<SNLoginButton> buttonWithFrame(platform::Rect frame);
    bool initWithFrame(platform::Rect frame) override;
    // For a button made from an interface file.
    void awakeFromNib();

    [[nodiscard]] int style() const { return m_style; }
    void setStyle(int style);
    [[nodiscard]] const platform::Ref<SNSession>& session() const { return m_session; }
    void setSession(platform::Ref<SNSession> session);
    [[nodiscard]] platform::ImageView& imageView() const { return *m_imageView; }

    [[nodiscard]] platform::Size sizeThatFits(platform::Size size) const override;
    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;
    [[nodiscard]] const char* className() const override { return "SNLoginButton"; }

    void sessionDidLogin(SNSession& session, std::uint64_t uid) override;
    void sessionDidLogout(SNSession& session) override;

protected:
    // The dialog a tap on a disconnected button shows.
    virtual platform::Ref<SNLoginDialog> newLoginDialog();

private:
    void initButton();
    void updateImage();
    void touchUpInside();

    int m_style = Normal;
    platform::Ref<SNSession> m_session;
    platform::Ref<platform::ImageView> m_imageView;
};
