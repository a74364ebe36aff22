/*
 * Holds a notice as plain texts that start empty, are filled by setters bound in the field map and
 * are read through getters. The overrides supply the class-level description that the reply reader
 * in VZResource works from: element name, field map and notification name. The setters convert and
 * check nothing, so whoever reads a value has to interpret it.
 */
#pragma once
// A notice of the server's own design, pushed inside any reply as "server_notification": its texts,
// images (bundle names and URLs), a number to show and the dashboard tab and screen that go with it.

#include "kit/core/VZResource.h"

#include <string>

class VZServerNotification : public VZResource
{
public:
    static constexpr const char* kResourceName = "server_notification";
    static constexpr const char* kDiscoveredNotification = "vadozidor_server_notification_received";

    // Returns the same record on every call, so pointers to it can be compared.
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] std::string getResourceDiscoveredNotification() const override
    {
        return kDiscoveredNotification;
    }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    // A text as the setter received it, not a bool, so a test has to compare its content: "false"
    // is not empty.
    [[nodiscard]] const std::string& showDefaultNotification() const noexcept
    {
        return m_showDefaultNotification;
    }
    // The getters return references into the object, so copy a text that must outlive the notice
    // or a later set.
    [[nodiscard]] const std::string& text() const noexcept { return m_text; }
    [[nodiscard]] const std::string& detail() const noexcept { return m_detail; }
    [[nodiscard]] const std::string& backgroundDefaultImage() const noexcept
    {
        return m_backgroundDefaultImage;
    }
    [[nodiscard]] const std::string& backgroundImage() const noexcept { return m_backgroundImage; }
    [[nodiscard]] const std::string& iconDefaultImage() const noexcept { return m_iconDefaultImage; }
    [[nodiscard]] const std::string& iconImage() const noexcept { return m_iconImage; }
    [[nodiscard]] const std::string& statusDefaultImage() const noexcept { return m_statusDefaultImage; }
    [[nodiscard]] const std::string& statusImage() const noexcept { return m_statusImage; }
    [[nodiscard]] const std::string& score() const noexcept { return m_score; }
    [[nodiscard]] const std::string& inputTab() const noexcept { return m_inputTab; }
    [[nodiscard]] const std::string& inputControllerName() const noexcept { return m_inputControllerName; }

    // Each setter takes the type its getter returns, because getDataMap binds the two as a pair;
    // change both together.
    void setShowDefaultNotification(const std::string& v) { m_showDefaultNotification = v; }
    void setText(const std::string& v) { m_text = v; }
    void setDetail(const std::string& v) { m_detail = v; }
    void setBackgroundDefaultImage(const std::string& v) { m_backgroundDefaultImage = v; }
    void setBackgroundImage(const std::string& v) { m_backgroundImage = v; }
    void setIconDefaultImage(const std::string& v) { m_iconDefaultImage = v; }
    void setIconImage(const std::string& v) { m_iconImage = v; }
    void setStatusDefaultImage(const std::string& v) { m_statusDefaultImage = v; }
    void setStatusImage(const std::string& v) { m_statusImage = v; }
    void setScore(const std::string& v) { m_score = v; }
    void setInputTab(const std::string& v) { m_inputTab = v; }
    void setInputControllerName(const std::string& v) { m_inputControllerName = v; }

    // An empty text counts as absent for the image URLs and the score.
    [[nodiscard]] bool hasScore() const noexcept { return !m_score.empty(); }

private:
    std::string m_showDefaultNotification;
    std::string m_text;
    std::string m_detail;
    std::string m_backgroundDefaultImage;
    std::string m_backgroundImage;
    std::string m_iconDefaultImage;
    std::string m_iconImage;
    std::string m_statusDefaultImage;
    std::string m_statusImage;
    // Kept as text, so "0" is a score and hasScore() answers true for it, while an empty text
    // means none.
    std::string m_score;
    std::string m_inputTab;
    std::string m_inputControllerName;
};
