#pragma once
// A video start-up and flip hook: other video services are started, stopped and told of every flip through
// these. Each hook links itself at construction into the circular list headed by eVideo::s_pRegisterInit,
// after the others, so the list runs in construction order.

class eIVideoRegisterInit
{
public:
    eIVideoRegisterInit();
    // Unlinks the hook (hooks normally live for the whole program).
    virtual ~eIVideoRegisterInit();
    eIVideoRegisterInit(const eIVideoRegisterInit&) = delete;
    eIVideoRegisterInit& operator=(const eIVideoRegisterInit&) = delete;

    // Starts the service once the device and the engine configuration exist; false stops the start-up.
    virtual bool Initialize() = 0;
    // Stops the service.
    virtual void Uninitialize() = 0;
    // The hook's name.
    virtual const char* GetName() = 0;
    // Called once at the end of every flip.
    virtual void Flip() = 0;

    eIVideoRegisterInit* next;
    eIVideoRegisterInit* prev;
};
