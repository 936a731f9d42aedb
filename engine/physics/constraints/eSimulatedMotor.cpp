/*
 * Copies a motor's bindings and checks its empty block. The pointers are copied as they stand, so
 * both motors then refer to one configuration, controller and state.
 */
#include "engine/physics/constraints/eSimulatedMotor.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedMotor, cBase, 609)

eSimulatedMotor& eSimulatedMotor::operator=(const eSimulatedMotor& other)
{
    m_pConfig = other.m_pConfig;
    m_bEnabled = other.m_bEnabled;
    m_pController = other.m_pController;
    m_pState = other.m_pState;
    return *this;
}

bool eSimulatedMotor::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}
