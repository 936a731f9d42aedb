#pragma once
// The network layer's start-up before main.

// Sets up, once and in this order: no game socket, the network configuration's type, the connection
// timings, the message table with the framework messages, and the headset's voice limits.
void nwNetStaticInit();
