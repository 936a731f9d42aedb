#pragma once
// Small text values whose texts come from outside the string tables: a platform user's name, the
// build's stamps, the running event's text, a language's own name and a player's name (settable).
// Each works its text out again on every Get.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcUserStrings : public gcStringValueFrame<gcUserStrings>
{
    SNOW_TYPE(gcUserStrings)
public:
    static constexpr unsigned int kVersion = 2;
    enum Kind : int
    {
        kKindName = 0,
    };
    // The platform keeps 19 characters of a name; the text is never longer whatever the buffer.
    static constexpr int kNameSize = 20;

    explicit gcUserStrings(cBase* owner) : gcStringValueFrame(owner), m_user(this) {}
    gcUserStrings(const gcUserStrings&) = delete;
    gcUserStrings& operator=(const gcUserStrings&) = default;

    // The text-value frame: the user (nested), the kind.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: kind 0 the signed-in user's name (the user argument as an unsigned 16-bit
    // number), the empty text when that user is not signed in; other kinds write nothing.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    gcDesiredValue m_user;
    int m_nKind = kKindName;
};

class gcGameStrings : public gcStringValueFrame<gcGameStrings>
{
    SNOW_TYPE(gcGameStrings)
public:
    static constexpr unsigned int kVersion = 1;
    enum Kind : int
    {
        kKindBuildDateTime = 0,
        kKindBuildInfo = 1,
    };

    explicit gcGameStrings(cBase* owner) : gcStringValueFrame(owner) {}
    gcGameStrings(const gcGameStrings&) = delete;
    gcGameStrings& operator=(const gcGameStrings&) = default;

    // The text-value frame: the kind.
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    // gcStringValue: kind 0 the build's date and time, kind 1 its build information; other kinds
    // write nothing.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    int m_nKind = kKindBuildDateTime;
};

class gcEventString : public gcStringValueFrame<gcEventString>
{
    SNOW_TYPE(gcEventString)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcEventString(cBase* owner) : gcStringValueFrame(owner) {}
    gcEventString(const gcEventString&) = delete;
    gcEventString& operator=(const gcEventString&) = default;

    // The text-value frame: nothing after the base block.
    bool ReadFields(cReadBlock&, cMemPool*) { return true; }

    // gcStringValue: the running event's text; the empty text outside a run or without one.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
};

class gcLanguageStrings : public gcStringValueFrame<gcLanguageStrings>
{
    SNOW_TYPE(gcLanguageStrings)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcLanguageStrings(cBase* owner) : gcStringValueFrame(owner), m_language(this) {}
    gcLanguageStrings(const gcLanguageStrings&) = delete;
    gcLanguageStrings& operator=(const gcLanguageStrings&) = default;

    // The text-value frame: the language (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the language's own name, "???" outside the languages.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    gcDesiredValue m_language;
};

class gcPlayerStrings : public gcStringValueFrame<gcPlayerStrings, gcStringLValue>
{
    SNOW_TYPE(gcPlayerStrings)
public:
    static constexpr unsigned int kVersion = 2;
    enum Kind : int
    {
        kKindName = 0,
    };

    explicit gcPlayerStrings(cBase* owner) : gcStringValueFrame(owner), m_player(this) {}
    gcPlayerStrings(const gcPlayerStrings&) = delete;
    gcPlayerStrings& operator=(const gcPlayerStrings&) = default;

    // The text-value frame: the player (nested), the kind.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: kind 0 the name of player 1 to 8; otherwise nothing.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
    // gcStringLValue: kind 0 names player 1 to 8 with at most 19 characters (low bytes); otherwise
    // nothing changes.
    void Set(const char16_t* text) const override;
    using gcStringLValue::Set;

    gcDesiredValue m_player;
    int m_nKind = kKindName;
};
