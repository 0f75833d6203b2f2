// Placeholder window until the frame lands.
export function App() {
  return (
    <main className="window">
      <h1>Kelvara</h1>
    </main>
  );
}
