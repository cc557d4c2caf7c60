// Undo and Redo as commands: the wait cursor around the history's step, and
// the message of a step that could not be applied (it then stays where it was).
#pragma once

class CEditHistory;

class CHistoryCommands {
public:
    explicit CHistoryCommands(CEditHistory& history) : m_history(history) {}
    CHistoryCommands(const CHistoryCommands&) = delete;
    CHistoryCommands& operator=(const CHistoryCommands&) = delete;

    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;

private:
    CEditHistory& m_history;
};
