#pragma once
// The kit's parameter writer (VZISerializer) and the writer of nested query-string parameters
// (VZHttpNestedQueryStringWriter) whose output becomes the parameters of a signed request.
//
// Naming inside scopes: a scope name is written plain at the first level, as "[name]" deeper, and as
// "[]" for an element of a series; a key inside a scope is written in brackets after the scope
// prefix: the key review inside client_application_user reads client_application_user[review], the
// key score inside an element of the series high_scores reads high_scores[][score]. A key may carry
// its own nesting ("post[body]") or a trailing "[]" for repeated values ("networks[]"); only its head
// is bracketed inside a scope (scope[post][body]). A key that starts with a bracketed scope,
// "[user_stats]total_game_sessions", names that scope: at the first level it reads
// user_stats[total_game_sessions].

#include "kit/kernel/VZSmartObject.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "platform/foundation/Data.h"

#include <cstdint>
#include <string>
#include <vector>

// A subclass overrides the two virtual io forms and brings the other overloads back into scope
// with "using VZISerializer::io;".
class VZISerializer : public VZSmartObject
{
public:
    // Writes one named text parameter into the current scope.
    virtual void io(const char* name, const std::string& value) = 0;
    // Binary data, sent as a binary multipart part of the given MIME type.
    virtual void io(const char* name, const platform::Data& value, const std::string& dataType) = 0;

    void io(const char* name, const char* value) { io(name, std::string(value ? value : "")); }
    void io(const char* name, const platform::Data& value) { io(name, value, "application/octet-stream"); }
    // Booleans are written "true" / "false".
    void io(const char* name, bool value) { io(name, std::string(value ? "true" : "false")); }
    void io(const char* name, int value) { io(name, std::to_string(value)); }
    void io(const char* name, unsigned int value) { io(name, std::to_string(value)); }
    void io(const char* name, long value) { io(name, std::to_string(value)); }
    void io(const char* name, unsigned long value) { io(name, std::to_string(value)); }
    void io(const char* name, long long value) { io(name, std::to_string(value)); }
    void io(const char* name, unsigned long long value) { io(name, std::to_string(value)); }
    // The shortest text that reads back as the same double.
    void io(const char* name, double value);

    virtual void openScope(const char* name, bool isArray) = 0;
    virtual void closeScope() = 0;
    // Input serializers answer true; this kernel only writes.
    [[nodiscard]] virtual bool isReading() const { return false; }

    // A scope for as long as this object lives.
    class Scope
    {
    public:
        Scope(VZISerializer& serializer, const char* name, bool isArray = false) : m_serializer(serializer)
        {
            m_serializer.openScope(name, isArray);
        }
        Scope(VZISerializer* serializer, const char* name, bool isArray = false)
            : Scope(*serializer, name, isArray)
        {
        }
        ~Scope() { m_serializer.closeScope(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        VZISerializer& m_serializer;
    };

    // A series: the series scope, then one element scope per entry, each written by the entry's
    // serialize(VZISerializer&) (entries are objects held by pointer or Ref).
    template <class T>
    void serialize(const char* name, const char* elementName, const std::vector<T>& entries)
    {
        Scope series(*this, name, true);
        for (const auto& entry : entries)
        {
            Scope element(*this, elementName, false);
            entry->serialize(*this);
        }
    }
};

class VZHttpNestedQueryStringWriter : public VZISerializer
{
public:
    VZHttpNestedQueryStringWriter() = default;

    using VZISerializer::io;
    void io(const char* name, const std::string& value) override;
    void io(const char* name, const platform::Data& value, const std::string& dataType) override;
    void openScope(const char* name, bool isArray) override;
    void closeScope() override;

    // The written parameters as request parameters, in writing order.
    [[nodiscard]] OAuthURLRequestParameter::List getQueryParametersAsOAuthURLRequestParameters() const;

    // The full key a name gets in the current scope.
    [[nodiscard]] std::string keyFor(const char* name) const;

private:
    struct ScopeEntry
    {
        std::string prefix; // the full key prefix of this scope
        bool isArray = false;
    };
    std::vector<ScopeEntry> m_scopes;
    OAuthURLRequestParameter::List m_parameters;
};
