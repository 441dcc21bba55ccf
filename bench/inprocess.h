#pragma once

namespace orvanel::bench {

class Report;

// Figures taken inside this process, on the offscreen platform: the app's code on fake speech
// and a manual clock, with the real asset bundle, so each figure is the UI's own cost.
void measureCatalogue(Report &report, int runs);
void measureBoardsAndSpeech(Report &report, int runs);
// A personal vocabulary of 5,000 symbols, imported and chosen: its category board and first
// symbol board opened.
void measureVocabularyBoards(Report &report, int runs);
// A personal vocabulary of 5,000 symbols saved from the editor: time, peak memory, its first board.
void measureVocabularySave(Report &report, int runs);

} // namespace orvanel::bench
