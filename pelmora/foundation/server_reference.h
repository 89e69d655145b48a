#pragma once
// A program-wide reference to an object of the phone server (ATCObject,
// RLXFileStore). The phone layer implements it; the error routine releases
// both references when the server has gone away, so that the next phone
// operation starts with a fresh object.

class ServerReference {
public:
    virtual ~ServerReference() = default;
    // Lets go of the server object; the reference is dropped afterwards.
    virtual void release() = 0;
};
