/*
 * Pairs CoInitializeEx with CoUninitialize, which is skipped when the first one failed.
 */
#include "com_apartment.h"

#include <objbase.h>

ComApartment::ComApartment()
    : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))
{
}

ComApartment::~ComApartment()
{
    if (SUCCEEDED(m_result))
        CoUninitialize();
}
