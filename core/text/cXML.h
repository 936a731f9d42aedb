#pragma once
// A small XML-like document in memory: elements with a name, an optional text, attributes and child
// elements, addressed by dotted paths ("Stats.Player[2].Score", "a.b[@id=\"x\"]@name") that can also
// create every missing node on the way. Names are interned in a pool owned by the document.

#include "core/containers/cArray.h"
#include "core/memory/cMemPool.h"
#include "core/memory/cPoolObject.h"
#include "core/containers/cRedBlackTree.h"
#include "core/text/cStringUtil.h"

#include <new>

class cParser;

// A document: its top-level elements, its interned names and whether every change has succeeded.
class cXML : public cPoolObject
{
public:
    enum cNodeType
    {
        kElement = 0,
        kAttribute = 1,
    };

    static constexpr int kNameSize = 32;        // pooled names: at most 31 characters
    static constexpr int kElementNameSize = 80; // element names as parsed from a path
    static constexpr int kIndexSize = 32;
    static constexpr int kValueSize = 256;

    // An interned name: at most 31 characters and a terminator.
    struct cXMLString
    {
        char m_text[kNameSize];

        cXMLString() { m_text[0] = 0; }
        explicit cXMLString(const char* text) { cStrCopy(m_text, text, kNameSize); }
    };

    // Takes every node from the document's pool; nodes go back only when the document goes.
    template <typename Node> class cStringPoolAllocator
    {
    public:
        explicit cStringPoolAllocator(cMemPool* pool = nullptr) : m_pPool(pool) {}

        template <typename V> Node* New(const V& value)
        {
            void* memory = m_pPool != nullptr ? m_pPool->GetAllocator()->Malloc(sizeof(Node), 0, nullptr, -1)
                                              : cPoolNewMainHeap(sizeof(Node), alignof(Node));
            return memory != nullptr ? ::new (memory) Node(value) : nullptr;
        }
        void Delete(Node* node)
        {
            node->~Node();
            cPoolDelete(node);
        }
        cMemPool* GetPool() const { return m_pPool; }

    private:
        cMemPool* m_pPool;
    };

    // An element or an attribute, linked into a circular list of its siblings.
    class cNode : public cPoolObject
    {
    public:
        cNode(cNodeType type, const cXMLString* name);
        virtual ~cNode();
        cNode(const cNode&) = delete;
        cNode& operator=(const cNode&) = delete;

        // Replaces the text with a copy from the pool that owns the node; null or empty removes it.
        // False, with no text left, when the copy cannot be allocated.
        bool SetText(const char* text);

        cNodeType GetType() const { return m_type; }
        const char* GetName() const { return m_pName->m_text; }
        // The node's own text, null when it has none.
        const char* GetText() const { return m_pText; }
        cNode* GetNext() const { return m_pNext; }
        cNode* GetPrevious() const { return m_pPrevious; }

    protected:
        friend class cXML;

        cNodeType m_type;
        const cXMLString* m_pName;
        char* m_pText;
        cNode* m_pNext;
        cNode* m_pPrevious;
    };

    // A named attribute of an element.
    class cAttribute : public cNode
    {
    public:
        explicit cAttribute(const cXMLString* name) : cNode(kAttribute, name) {}
    };

    // An element with its attributes, child elements and, for the first element of a name among its
    // siblings, the later elements of that name in the order they were made.
    class cElement : public cNode
    {
    public:
        explicit cElement(const cXMLString* name)
            : cNode(kElement, name), m_pFirstAttribute(nullptr), m_pFirstChild(nullptr)
        {
        }
        // Deletes the children, then the attributes, then forgets the repeats (they are children of
        // the same parent and go with it).
        ~cElement() override;

        cNode* GetFirstAttribute() const { return m_pFirstAttribute; }
        cNode* GetFirstChild() const { return m_pFirstChild; }
        const cArray<cElement*>& GetRepeats() const { return m_repeats; }

    private:
        friend class cXML;

        cNode* m_pFirstAttribute;
        cNode* m_pFirstChild;
        cArray<cElement*> m_repeats;
    };

    using cNamePool = cRedBlackTree<cXMLString, cStringPoolAllocator<cRedBlackTreeNode<cXMLString>>, cXMLString,
                                    cRedBlackTreeCompare>;

    cXML();
    ~cXML();
    cXML(const cXML&) = delete;
    cXML& operator=(const cXML&) = delete;

    // The node at path; with create, every missing element and attribute on the way is made. Null
    // for a null path or when a step fails.
    cNode* Find(const char* path, bool create);
    // Sets the text of the node at path (made when create is set). False when there is no node or
    // the text cannot be stored.
    bool SetText(const char* path, const char* text, bool create);
    // The text at path: null when there is no node, the empty text when the node has none.
    const char* GetText(const char* path);
    // How many elements share the name of the element at path (1 + its repeats); 0 for none or an
    // attribute.
    int NumElements(const char* path);
    // Whether path names an existing attribute.
    bool HasAttribute(const char* path);

    // The element called name under parent (top level for null): index n picks repeat n, or with a
    // non-empty attribute the first one whose attribute has the text value. With create the missing
    // elements are made; the result is the last one made.
    cElement* FindElement(cElement* parent, const char* name, int index, const char* attribute, const char* value,
                          bool create);
    // The attribute called name of element, appended without text when missing and create is set.
    cNode* FindAttribute(cElement* element, const char* name, bool create);
    // Copies text from parser into buffer up to a double quote (attributes) or "<" (elements), not
    // consumed, decoding &quot; &amp; &lt; &gt;. Keeps at most size - 1 characters and terminates.
    static void ParseText(cParser& parser, char* buffer, int size, cNodeType type);

    cElement* GetFirstElement() const { return static_cast<cElement*>(m_pFirstElement); }
    // Cleared by any allocation failure; never set again.
    bool IsOk() const { return m_bOk; }
    const cNamePool& GetNamePool() const { return m_names; }

private:
    // The pooled copy of name; null (and ok cleared) when it cannot be stored.
    const cXMLString* Intern(const char* name);
    // Raw memory from the document's pool (the main heap when no pool holds the document).
    void* AllocNode(std::size_t size);
    // Appends node at the end of the circular list that starts at *first.
    static void Append(cNode** first, cNode* node);
    // Deletes every node of the circular list that starts at first.
    static void DeleteList(cNode* first);

    cNode* m_pFirstElement; // always an element; kept as a node to share the list code
    bool m_bOk;
    cNamePool m_names;
};

template <>
inline int cRedBlackTreeCompare::Compare<cXML::cXMLString>(const cXML::cXMLString& a, const cXML::cXMLString& b)
{
    return cStrCompare(a.m_text, b.m_text);
}
