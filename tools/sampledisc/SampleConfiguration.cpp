/*
 * Fills the four owned records from the nested blocks of the root's file. Load clears the old
 * records, registers the record classes, reads the new records in file order, then checks the two
 * static instances. After a damaged result, the records already read stay owned until Clear, the
 * next Load or destruction.
 */
#include "tools/sampledisc/SampleConfiguration.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/objects/cConfigWii.h"
#include "core/objects/cObject.h"
#include "core/objects/eConfigBase.h"
#include "tools/sampledisc/SampleDiscLayout.h"

sConfigurationRoot::~sConfigurationRoot()
{
    Clear();
}

void sConfigurationRoot::Clear()
{
    for (cBase*& record : m_records) {
        delete record;
        record = nullptr;
    }
}

cStr sConfigurationRoot::GetPath()
{
    return cStr("%s/Configurations/%08X%08X.cfg", cFile::s_dataDir.c_str(), snowsample::kConfigurationRoot.high,
                snowsample::kConfigurationRoot.low);
}

sConfigurationRoot::eResult sConfigurationRoot::Load()
{
    Clear();
    // The root registers the classes it expects on first use.
    cConfigWii::Type();
    eConfigBase::Type();
    cFile file;
    if (!file.Open(GetPath())) {
        return kMissing;
    }
    bool ok = false;
    {
        cReadBlock outer(file, 1);
        cObject::cFileInfo info;
        cObject::ReadHeader(file, &info);
        cReadBlock root(file, 1);
        if (root.GetVersion() == 1) {
            {
                cReadBlock objectPart(file, 1);
                objectPart.Skip();
            }
            ok = true;
            for (cBase*& record : m_records) {
                // The read stands before "&& ok", so a failed record does not keep the later ones
                // from being read, while ok stays false.
                ok = root.ReadBase(cMemPool::AllocGlobalPool(), nullptr, record) && ok;
            }
        }
        // A root version other than 1 gets here with ok still false and so ends as damaged.
        root.Skip();
        outer.Skip();
    }
    file.Close(true);
    if (!ok || cConfigBase::s_pInstance == nullptr || eConfigBase::s_pInstance == nullptr) {
        return kDamaged;
    }
    return kLoaded;
}
