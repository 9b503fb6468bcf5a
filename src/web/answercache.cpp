/*
 * Keeps answers keyed by the request bytes under one shared revision. A new revision drops every
 * kept answer before anything further is looked up or kept.
 */
#include "web/answercache.h"

namespace songtao {

const WebAnswer *AnswerCache::find(const std::shared_ptr<const void> &revision,
                                   const QByteArray &question)
{
    // A null revision also clears the cache and becomes the current one, so nothing is found until
    // a real revision arrives.
    if (!revision || revision != m_revision) {
        m_answers.clear();
        m_revision = revision;
        return nullptr;
    }
    return m_answers.object(question);
}

void AnswerCache::keep(const std::shared_ptr<const void> &revision, const QByteArray &question,
                       const WebAnswer &answer)
{
    if (!revision)
        return;
    if (revision != m_revision) {
        m_answers.clear();
        m_revision = revision;
    }
    // The question is part of what is held.
    const qsizetype cost = answer.body.size() + answer.contentType.size() + question.size() + 64;
    if (cost <= m_answers.maxCost())
        m_answers.insert(question, new WebAnswer(answer), cost);
}

} // namespace songtao
