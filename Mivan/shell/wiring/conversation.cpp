#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The chats, the voice, the tool socket and the screen memory.
void RootAreas::wireConversation(const RootParts &p, Building &b)
{
    // What the screen tools read has secrets blanked by the screen memory's filters.
    ConversationArea::Reach reach{[](const QString &text) { return redactSecrets(text); },
                                  toolSocketPath().value_or(QString())};
    auto conversation = std::make_unique<ConversationArea>(p.desktop, p.runs, p.engines, p.activity, p.accessibility,
                                                           std::move(reach), &p.journal);
    MentionCatalogue &mentions = conversation->mentions();
    b.mentions = &mentions;
    ChatArchive &chats = conversation->chatArchive();
    b.chats = &chats;
    CardOpener &opener = conversation->cardOpener();
    b.opener = &opener;
    measured(std::move(conversation));
    // Every answer's "Read it aloud" reads through the voice area's one speaker, and the panel
    // listens through its one dictation.
    {
        auto voice = std::make_unique<VoiceArea>(p.settings);
        Speaker *speaker = &voice->speaker();
        ConversationArea *conversation = areaPart<ConversationArea>(list());
        conversation->useSpeech([speaker] { return speaker->speaking(); },
                                [speaker] { speaker->stop(); },
                                [speaker](const QString &text) { speaker->speak(text); });
        // The panel's voice strip and microphone button show the one dictation.
        Dictation *dictation = &voice->dictation();
        conversation->useVoiceInput(dictation, [dictation] { dictation->warmUp(); });
        // The panel's meeting bar shows the one meeting recorder.
        conversation->useMeetingNotes(&voice->meetingNotes());
        measured(std::move(voice));
    }
    measured(std::make_unique<McpArea>(p.desktop, p.settings, p.journal, p.runs, p.engines.secretStore(), p.activity));
    measured(std::make_unique<MemoryArea>(p.desktop, p.settings, p.notices, mentions, opener));
    // The standing instructions carry what the user did in the last 20 minutes.
    if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
        areaPart<ConversationArea>(list())->useRecentActivity(
            [memory](QDateTime now) { return recentMemoryActivity(memory, now); });
        // The empty panel's suggestions lean on the memory while it records.
        areaPart<ConversationArea>(list())->useSuggestionMemory(
            [memory] { return ChatEnvironment::Memory{memory->openStore() != nullptr, memory->paused()}; });
    }
    // The meeting notes' lines go into the screen memory by its rules (pause, redaction).
    if (VoiceArea *voice = areaPart<VoiceArea>(list()))
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            wireMeetingMemory(voice->meetingNotes(), *memory);
}

} // namespace mivel
