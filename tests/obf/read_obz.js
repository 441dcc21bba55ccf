// Loads an .obz with an Open Board reader that is not ours and checks what it found against the
// catalogue it was exported from: one page per category plus the root, one button per symbol plus
// one per category, and no complaint from the reader's own validation.
// Usage: node read_obz.js FILE.obz CATALOGUE.json
const fs = require('fs');
const { ObfProcessor } = require('@willwade/aac-processors/obf');

// The reader chats about every step on the console; only our verdict matters.
const quiet = () => {};
const say = console.log.bind(console);
console.log = quiet;
console.info = quiet;
console.debug = quiet;

(async () => {
  const [file, cataloguePath] = process.argv.slice(2);
  const categories = JSON.parse(fs.readFileSync(cataloguePath, 'utf8')).categories;
  const symbols = categories.reduce((n, c) => n + c.imageIds.length, 0);
  const reader = new ObfProcessor();
  const tree = await reader.loadIntoTree(file);
  const pages = Object.values(tree.pages);
  const buttons = pages.reduce((n, p) => n + p.buttons.length, 0);
  const labels = new Set(pages.flatMap(p => p.buttons.map(b => b.label)));
  const validation = await reader.validate(file);
  const checks = validation.results || [];
  const failed = checks.filter(r => !r.valid || r.error || r.warnings?.length);
  say(`${file}: pages ${pages.length}, buttons ${buttons}; the reader's validation: valid ${validation.valid}, ` +
      `${checks.length} checks, errors ${validation.errors}, warnings ${validation.warnings}`);
  const problems = [];
  if (pages.length !== categories.length + 1)
    problems.push(`expected ${categories.length + 1} pages`);
  if (buttons !== symbols + categories.length)
    problems.push(`expected ${symbols + categories.length} buttons`);
  for (const c of categories) {
    if (!labels.has(c.name))
      problems.push(`no button for the category "${c.name}"`);
  }
  if (!validation.valid || validation.errors > 0 || validation.warnings > 0 || failed.length)
    problems.push(`the reader's validation: ${JSON.stringify(failed.length ? failed : validation).slice(0, 4000)}`);
  if (problems.length) {
    say(problems.join('\n'));
    process.exit(1);
  }
})().catch(e => {
  say(`the reader could not load ${process.argv[2]}: ${e && e.stack || e}`);
  process.exit(1);
});
