#pragma once

#include <windows.h>

// The single-threaded COM apartment that the UI thread runs in for as long as
// this object lives. Qt's own OLE initialisation joins it.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // CoInitializeEx's answer: S_OK or S_FALSE when the thread is in the
    // apartment, RPC_E_CHANGED_MODE when it was already multi-threaded.
    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};
