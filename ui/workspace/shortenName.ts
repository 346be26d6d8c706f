// Tab labels: names longer than 16 characters (UTF-16 code units) keep the start of their stem and their
// extension around "...", so "very-long-file-name.csv" still shows that it is a CSV file.

export const TAB_NAME_LIMIT = 16;

export function shortenName(name: string, limit = TAB_NAME_LIMIT): string {
  if (name.length <= limit) return name;
  const dot = name.lastIndexOf('.');
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  const extension = dot >= 0 ? name.slice(dot) : '';
  return stem.slice(0, Math.max(0, limit - extension.length - 3)) + '...' + extension;
}
