#pragma once
// Handles of sockets and connections: 32-bit words with a random odd tag in the high half, checked at
// every use, so that a handle to a destroyed socket or connection resolves to nothing.

// Bits 31-16 tag, bits 15-0 socket slot; 0 for none.
using nwSocketHandle = unsigned int;
// Bits 31-16 tag, bits 15-8 socket slot, bits 7-0 connection slot; 0 for none.
using nwConnectionHandle = unsigned int;
