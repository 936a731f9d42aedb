#pragma once
// The comparator of one table query: up to kMaxKeys keys (a column slot and a direction), each
// compared by its column or by the query's compare event. Copied by value into the sort, so it
// allocates nothing.

class gcEvent;
struct gcEventParams;
class gcTableTemplate;

class gcTableTemplateRowCompare
{
public:
    static constexpr int kMaxKeys = 100;

    gcTableTemplateRowCompare(gcTableTemplate* table, gcEventParams* params, const gcEvent* compare);

    // Appends a key; false, with nothing added, when all kMaxKeys are in use or direction is 0.
    bool AddKey(int column, int direction);
    int GetNumKeys() const { return m_nKeys; }

    // Negative when row a sorts before row b, positive after, 0 when no key tells them apart. Only
    // the signs of a key's comparison and direction count, so no product can overflow.
    int operator()(int a, int b) const;

    // The event's result run with the query's parameters and a fresh frame holding args in argument
    // slots 0 to 3; 0.0 when it has no statements or events are disabled.
    static float RunEvent(const gcEvent& event, gcEventParams& params, int arg0, int arg1 = 0, int arg2 = 0,
                          int arg3 = 0);

private:
    gcTableTemplate* m_pTable;
    int m_nKeys = 0;
    int m_columns[kMaxKeys] = {};
    int m_directions[kMaxKeys] = {};
    gcEventParams* m_pParams;
    const gcEvent* m_pCompare;
};
