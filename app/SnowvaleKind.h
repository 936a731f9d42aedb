#pragma once
// One kind of thing the program reports: what the game loaded of it, drew or ran, as one line after the map's
// last frame (a kind that found nothing prints nothing). Each kind has a file of its own under app/kinds/ and
// one entry in SnowvaleKinds.cpp; it finds its objects by class in what the game loaded, never by
// a disc's names.

class SnowvaleContent;
class SnowvaleView;

class SnowvaleKind
{
public:
    virtual ~SnowvaleKind() = default;

    // Once the map has drawn its first frame: looks for the kind's objects and notes what it will print (names,
    // sizes; objects may go before the report). False when the map holds none.
    virtual bool Start(const SnowvaleContent& content) = 0;
    // After every map frame, the first included, with what viewport 0's camera saw.
    virtual void Frame(const SnowvaleContent& content, const SnowvaleView& view);
    // The kind's line, after the map's last frame; frames counts the frames since Start.
    virtual void Report(int frames) = 0;
};

// Every kind, in the order their lines print; count receives how many.
SnowvaleKind* const* SnowvaleKinds(int* count);
