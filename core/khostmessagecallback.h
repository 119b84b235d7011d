#pragma once

// The host's callback object for AcceptHostMessage. The module calls only the first virtual
// operation, and never owns or deletes the object.
class KHostMessageCallback
{
public:
    virtual void notify() = 0;

protected:
    ~KHostMessageCallback() = default;
};
