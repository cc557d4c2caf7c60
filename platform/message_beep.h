// The system's warning sound for refused input (MessageBeep), and a recorder
// with which tests hear it: while one exists, beeps are counted, not sounded.
#pragma once

// flags: the icon flag of the refusal (MB_ICONEXCLAMATION and the like).
void MessageBeep(unsigned flags);

class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    int Count() const { return m_nCount; }
    unsigned LastFlags() const { return m_nLastFlags; }
    void Record(unsigned flags) {
        ++m_nCount;
        m_nLastFlags = flags;
    }

private:
    int m_nCount = 0;
    unsigned m_nLastFlags = 0;
    BeepRecorder* m_previous;
};
