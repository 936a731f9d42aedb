#pragma once
// The online stats-tracking service: XML documents of statistics and the commands that send and fetch
// them. This console has none (Get answers null); every operation here does nothing and answers 0 or
// null, so a service overrides only what it offers. The numbered commands and queries are the ones the
// stats scripts pick by code.

#include "core/system/cTimeValue.h"

class cXML;

class nwStatsTracking
{
public:
    // The service, or null.
    static nwStatsTracking* Get() { return s_pPlatformService; }

    virtual ~nwStatsTracking() = default;

    // Every frame, from the network update.
    virtual void Update(cTimeValue) {}
    // 0, 1 or 2.
    virtual int GetState() { return 0; }
    virtual int GetCount() { return 0; }
    virtual const cXML* GetDocument(int) const { return nullptr; }
    virtual cXML* GetDocument(int) { return nullptr; }
    virtual const cXML* GetSecondDocument(int) const { return nullptr; }

    // Commands by code; command 0 takes two narrow texts of at most 39 characters.
    virtual void Command0(const char*, const char*) {}
    virtual void Command1() {}
    virtual void Command2() {}
    virtual void Command3(bool) {}
    virtual void Command5() {}
    virtual int Command6() { return 0; }
    virtual unsigned int Command7(int, bool) { return 0; }
    virtual void Command8(int) {}
    // Queries 4 to 6 with an index.
    virtual unsigned int Query4(int) { return 0; }
    virtual unsigned int Query5(int) { return 0; }
    virtual unsigned int Query6(int) { return 0; }

    // The platform's service: none on this console. A platform layer that has one (or a test) installs it.
    static nwStatsTracking* s_pPlatformService;

protected:
    nwStatsTracking() = default;
};
