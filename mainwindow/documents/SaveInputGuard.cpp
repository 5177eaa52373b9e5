#include "SaveInputGuard.h"

#include "InputDrain.h"

SaveInputGuard::SaveInputGuard()
    : m_drain(new InputDrain)
{
}

SaveInputGuard::~SaveInputGuard() { m_drain->release(); }
