// The fields of a run as a streamed package's save record holds them.

#include "game/cinematic/gcCinematicInstance.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

// The order and widths here are the record's layout: ReadRunFields takes the same eight values in
// the same order, so a change on one side alone shifts everything read after it.
void gcCinematicInstance::WriteRunFields(cOutStream& out) const
{
    m_initiator.Write(out);
    out.Write(m_fParam, true);
    m_playTime.Write(out);
    m_lineEndTime.Write(out);
    out.Write(m_nNextEvent, 32, true);
    m_chainedCinematic.Write(out);
    m_chainedInitiator.Write(out);
    out.Write(m_fChainedParam, true);
}

// Fills a separate struct and needs no instance, so gcStreamedCinematic::Replicate can consume the
// record even when no run could be started, and can clamp nextEvent before SetRunFields.
void gcCinematicInstance::ReadRunFields(cInStream& in, RunFields& fields)
{
    fields.initiator.Read(in);
    in.Read(fields.param, true);
    fields.playTime.Read(in);
    fields.lineEndTime.Read(in);
    in.Read(fields.nextEvent, 32, true);
    fields.chainedCinematic.Read(in);
    fields.chainedInitiator.Read(in);
    in.Read(fields.chainedParam, true);
}

void gcCinematicInstance::SetRunFields(const RunFields& fields)
{
    m_initiator = fields.initiator;
    m_fParam = fields.param;
    m_playTime = fields.playTime;
    m_lineEndTime = fields.lineEndTime;
    m_nNextEvent = fields.nextEvent;
    m_chainedCinematic = fields.chainedCinematic;
    m_chainedInitiator = fields.chainedInitiator;
    m_fChainedParam = fields.chainedParam;
}
