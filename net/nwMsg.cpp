/*
 * Gives the message base's virtual destructor its one out-of-line definition.
 */
#include "net/nwMsg.h"

nwMsg::~nwMsg() = default;
