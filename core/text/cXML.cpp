/*
 * Stores a tree of named elements and attributes, and finds or builds its nodes from dotted paths.
 * The path calls all go through Find, which reads one step at a time and hands it to FindElement,
 * and a closing attribute name to FindAttribute. Siblings form circular lists whose head is held
 * by the parent or the document. Nodes only point at their names, which live in the document's
 * name tree, so the names must outlive the nodes.
 */
#include "core/text/cXML.h"

#include "core/text/cParser.h"

namespace {

const char kBlanks[] = " \t\r\n";

// Memory for a text of size bytes from the pool that owns node (the main heap when none does).
char* AllocText(const void* node, int size)
{
    // Finding the pool from the node's own address lets a node store text without a link back to
    // its document.
    if (cMemPool* pool = cMemPool::GetPoolFromPtr(node)) {
        return static_cast<char*>(pool->GetAllocator()->Malloc(static_cast<unsigned int>(size), 0, nullptr, 0));
    }
    return static_cast<char*>(cPoolNewMainHeap(static_cast<std::size_t>(size), 1));
}

bool SameName(const cXML::cNode* node, const char* name)
{
    return cStrCompare(node->GetName(), name) == 0;
}

} // namespace

// ---- Nodes -----------------------------------------------------------------------------------

cXML::cNode::cNode(cNodeType type, const cXMLString* name)
    : m_type(type), m_pName(name), m_pText(nullptr), m_pNext(this), m_pPrevious(this)
{
}

cXML::cNode::~cNode()
{
    SetText(nullptr);
}

bool cXML::cNode::SetText(const char* text)
{
    // The old copy is released before text is read, so text must not point into it.
    if (m_pText != nullptr) {
        cPoolDelete(m_pText);
        m_pText = nullptr;
    }
    const int length = cStrLength(text);
    if (length == 0) {
        return true;
    }
    char* copy = AllocText(this, length + 1);
    if (copy == nullptr) {
        return false;
    }
    cStrCopy(copy, text, length + 1);
    m_pText = copy;
    return true;
}

cXML::cElement::~cElement()
{
    DeleteList(m_pFirstChild);
    m_pFirstChild = nullptr;
    DeleteList(m_pFirstAttribute);
    m_pFirstAttribute = nullptr;
    // The repeats are children of the parent: they are deleted with its child list, not from here.
    m_repeats.RemoveAll();
}

// ---- Document --------------------------------------------------------------------------------

cXML::cXML()
    : m_pFirstElement(nullptr), m_bOk(true),
      m_names(cStringPoolAllocator<cRedBlackTreeNode<cXMLString>>(cMemPool::GetPoolFromPtr(this)))
{
}

cXML::~cXML()
{
    // Nodes hold pointers into m_names, so they are deleted before the names are dropped.
    DeleteList(m_pFirstElement);
    m_pFirstElement = nullptr;
    // The names go back to the pool with the document, so a pool that outlives it keeps nothing.
    m_names.RemoveAll();
}

void cXML::Append(cNode** first, cNode* node)
{
    if (*first == nullptr) {
        node->m_pNext = node;
        node->m_pPrevious = node;
        *first = node;
        return;
    }
    // The head's previous link is the tail, so appending needs no walk: adding C to A, B links B
    // to C and C back to A, and leaves *first at A.
    cNode* last = (*first)->m_pPrevious;
    node->m_pPrevious = last;
    node->m_pNext = *first;
    last->m_pNext = node;
    (*first)->m_pPrevious = node;
}

void cXML::DeleteList(cNode* first)
{
    if (first == nullptr) {
        return;
    }
    cNode* node = first;
    do {
        // The link is read before the delete frees the node that holds it.
        cNode* next = node->m_pNext;
        delete node;
        node = next;
    } while (node != first);
}

void* cXML::AllocNode(std::size_t size)
{
    cMemPool* pool = m_names.GetAllocator().GetPool();
    if (pool != nullptr) {
        return pool->GetAllocator()->Malloc(static_cast<unsigned int>(size), 0, nullptr, 0);
    }
    return cPoolNewMainHeap(size, alignof(std::max_align_t));
}

// The result points into a tree node, and names are removed only in the destructor, so a node may
// hold it for life. Callers refuse names of 32 or more characters beforehand, because the key
// keeps only 31 and two long names could meet in one entry.
const cXML::cXMLString* cXML::Intern(const char* name)
{
    const cXMLString key(name);
    cRedBlackTreeNode<cXMLString>* node = m_names.Insert(key, false, true);
    if (node == nullptr) {
        m_bOk = false;
        return nullptr;
    }
    return &node->m_value;
}

void cXML::ParseText(cParser& parser, char* buffer, int size, cNodeType type)
{
    const char end = type == kAttribute ? '"' : '<';
    int kept = 0;
    for (;;) {
        char c = parser.Peek();
        // The test sees the raw character, so a quote or angle bracket decoded from an entity is
        // kept as text and does not end it.
        if (c == 0 || c == end) {
            break;
        }
        parser.Get();
        // An ampersand that starts none of the four entities is kept as it stands.
        if (c == '&') {
            if (parser.Next("quot;", nullptr, true)) {
                c = '"';
            } else if (parser.Next("amp;", nullptr, true)) {
                c = '&';
            } else if (parser.Next("lt;", nullptr, true)) {
                c = '<';
            } else if (parser.Next("gt;", nullptr, true)) {
                c = '>';
            }
        }
        // Characters past the limit are still consumed, so the parser ends at the closing
        // character even when the value is cut; a 256-byte buffer keeps 255 of them.
        if (kept < size - 1) {
            buffer[kept++] = c;
        }
    }
    if (size > 0) {
        buffer[kept] = 0;
    }
}

// For Stats.Player[2].Score this finds Stats at the top level, the third Player under it, then
// Score under that. When a later step fails with create set, elements made for earlier steps stay
// in the document.
cXML::cNode* cXML::Find(const char* path, bool create)
{
    if (path == nullptr) {
        return nullptr;
    }
    cParser parser(path, false);
    cElement* current = nullptr;
    for (;;) {
        // Larger than a pooled name, so that a name of 32 to 79 characters reaches FindElement at
        // full length and is refused there instead of being cut to fit.
        char name[kElementNameSize];
        char attribute[kNameSize];
        char value[kValueSize];
        attribute[0] = 0;
        value[0] = 0;
        int index = 0;

        const char delimiter = parser.ValueAny(name, kElementNameSize, ".@[", kBlanks);
        if (delimiter == '[') {
            parser.Get();
            if (parser.Next("@", kBlanks, true)) {
                parser.ValueAny(attribute, kNameSize, " \t\r\n=", kBlanks);
                parser.Next("=", kBlanks, false);
                parser.Next("\"", kBlanks, false);
                ParseText(parser, value, kValueSize, kAttribute);
                parser.Next("]", nullptr, false);
            } else {
                char indexText[kIndexSize];
                if (parser.ValueAny(indexText, kIndexSize, "]", kBlanks) != ']') {
                    return nullptr;
                }
                // Indices count from zero, so [0] and no index at all both mean the first element.
                index = cAtoI(indexText);
                parser.Get();
            }
        }

        current = FindElement(current, name, index, attribute, value, create);
        if (current == nullptr) {
            return nullptr;
        }
        if (parser.Next("@", kBlanks, true)) {
            parser.ValueAny(attribute, kNameSize, nullptr, kBlanks);
            return FindAttribute(current, attribute, create);
        }
        parser.Next(".", kBlanks, false);
        if (parser.AtEnd()) {
            return current;
        }
    }
}

cXML::cElement* cXML::FindElement(cElement* parent, const char* name, int index, const char* attribute,
                                  const char* value, bool create)
{
    // Pooled names hold 31 characters: a longer name could never be found again, so it is refused.
    if (cStrLength(name) >= kNameSize) {
        return nullptr;
    }
    // Points at the head itself, so that Append can set it when the list is still empty.
    cNode** list = parent != nullptr ? &parent->m_pFirstChild : &m_pFirstElement;
    const bool byAttribute = attribute != nullptr && attribute[0] != 0;

    cElement* first = nullptr;
    if (cNode* node = *list) {
        do {
            if (node->m_type == kElement && SameName(node, name)) {
                auto* element = static_cast<cElement*>(node);
                // Only the first element of a name carries the repeats, so a search by index can
                // stop here.
                if (!byAttribute) {
                    first = element;
                    break;
                }
                const cNode* match = FindAttribute(element, attribute, false);
                if (match != nullptr && cStrCompare(match->m_pText != nullptr ? match->m_pText : "", value) == 0) {
                    return element;
                }
            }
            node = node->m_pNext;
        } while (node != *list);
    }

    cElement* kept = nullptr;
    // Wide enough for index + 1: the index comes from the path text and may be the largest int.
    long long missing;
    if (byAttribute) {
        missing = 1;
    } else if (first == nullptr) {
        // With no element of the name yet, index 2 needs three: the first becomes kept and the
        // other two its repeats.
        missing = static_cast<long long>(index) + 1;
    } else if (index <= 0) {
        return first;
    } else {
        // The repeats are consulted wherever the first element of the name stands among its siblings.
        const int repeats = first->m_repeats.GetSize();
        if (index <= repeats) {
            return first->m_repeats[index - 1];
        }
        kept = first;
        // With one repeat, indices 0 and 1 exist, so index 4 makes three more, for indices 2, 3
        // and 4.
        missing = index - repeats;
    }
    if (!create || missing <= 0) {
        return nullptr;
    }

    cElement* made = nullptr;
    for (long long i = 0; i < missing; ++i) {
        const cXMLString* pooled = Intern(name);
        if (pooled == nullptr) {
            return nullptr;
        }
        void* memory = AllocNode(sizeof(cElement));
        if (memory == nullptr) {
            m_bOk = false;
            return nullptr;
        }
        made = ::new (memory) cElement(pooled);
        if (kept != nullptr) {
            // The repeat is recorded before the element is linked, so on failure the element is in
            // no list and can be deleted at once.
            if (!kept->m_repeats.SetSize(kept->m_repeats.GetSize() + 1, made)) {
                m_bOk = false;
                delete made;
                return nullptr;
            }
        } else if (!byAttribute) {
            kept = made;
        }
        Append(list, made);
    }
    if (byAttribute) {
        cNode* node = FindAttribute(made, attribute, true);
        // A failure here shows only in m_bOk; the element is already linked and is still returned.
        if (node == nullptr || !node->SetText(value)) {
            m_bOk = false;
        }
    }
    return made;
}

cXML::cNode* cXML::FindAttribute(cElement* element, const char* name, bool create)
{
    if (element == nullptr) {
        return nullptr;
    }
    if (cNode* node = element->m_pFirstAttribute) {
        do {
            if (SameName(node, name)) {
                return node;
            }
            node = node->m_pNext;
        } while (node != element->m_pFirstAttribute);
    }
    if (!create || cStrLength(name) >= kNameSize) {
        return nullptr;
    }
    const cXMLString* pooled = Intern(name);
    if (pooled == nullptr) {
        return nullptr;
    }
    void* memory = AllocNode(sizeof(cAttribute));
    if (memory == nullptr) {
        m_bOk = false;
        return nullptr;
    }
    cNode* attribute = ::new (memory) cAttribute(pooled);
    Append(&element->m_pFirstAttribute, attribute);
    return attribute;
}

bool cXML::SetText(const char* path, const char* text, bool create)
{
    cNode* node = Find(path, create);
    if (node == nullptr) {
        return false;
    }
    if (!node->SetText(text)) {
        m_bOk = false;
        return false;
    }
    return true;
}

const char* cXML::GetText(const char* path)
{
    const cNode* node = Find(path, false);
    if (node == nullptr) {
        return nullptr;
    }
    // The pointer is to the node's own storage and holds until that text is replaced or the node
    // is deleted.
    return node->m_pText != nullptr ? node->m_pText : "";
}

int cXML::NumElements(const char* path)
{
    const cNode* node = Find(path, false);
    if (node == nullptr || node->m_type != kElement) {
        return 0;
    }
    // The first element does not list itself, so three elements of a name are one plus two
    // repeats.
    return 1 + static_cast<const cElement*>(node)->m_repeats.GetSize();
}

bool cXML::HasAttribute(const char* path)
{
    const cNode* node = Find(path, false);
    return node != nullptr && node->m_type == kAttribute;
}
