/*
 * Keeps the parent pointer and flags; destruction leaves the parent alone.
 */
#include "game/ui/gcUI.h"

gcUI::gcUI(cBase* parent, unsigned int flags) : m_pParent(parent), m_flags(flags) {}

gcUI::~gcUI() = default;
