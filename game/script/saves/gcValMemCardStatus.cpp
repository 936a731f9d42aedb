/*
 * Answers a script's question about the save storage by asking eMemCard afresh on each evaluation,
 * then notes the answer in counters shared by all values of this type.
 */
#include "game/script/saves/gcValMemCardStatus.h"

#include "engine/platform/eMemCard.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcValMemCardStatus, 449)

bool gcValMemCardStatus::ReadFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nQuery) && block.Read(m_nCode);
}

float gcValMemCardStatus::Compute() const
{
    const float answer = Answer();
    // The query number is whatever the data held, so it is checked before it indexes the report
    // arrays; an unknown query returns 0.0 and leaves no trace there.
    if (m_nQuery >= 0 && m_nQuery < kNumQueries) {
        s_fLastAnswers[m_nQuery] = answer;
        ++s_nAnswers[m_nQuery];
    }
    return answer;
}

float gcValMemCardStatus::Answer() const
{
    switch (m_nQuery) {
    case kStatusIs:
        // Compares with the status as it stands now, so asking another query first can change this
        // answer.
        return eMemCard::s_status == m_nCode ? 1.0f : 0.0f;
    case kCardPresent:
        return eMemCard::CardPresent() ? 1.0f : 0.0f;
    case kCardChanged:
        return eMemCard::CardChanged() ? 1.0f : 0.0f;
    case kFreeBlocks:
        return static_cast<float>(eMemCard::GetCardFreeSpace());
    case kClusterSize:
        return static_cast<float>(eMemCard::GetCardClusterSize());
    case kCardDifferent:
        return eMemCard::CardDifferent() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
