-- A payment of a title payable is written only for what is still open on the title, checked as the
-- row is written (inside the writing transaction, which holds the database's write lock), so two
-- desks paying one title cannot pay it twice. Open = amount - rebate - what was paid in the title's
-- currency (the gross amounts of its direct and invoice payments less those reversed). A payment in
-- another currency is not checked here.
CREATE VIEW "KOLVA_FIN.__TITULO_PAGAR_MOEDA" AS
  SELECT T.*, COALESCE(T.CODIGO_INDICE, (SELECT C.MOEDA_NACIONAL FROM "KOLVA.CONFIG_KOLVA" C)) AS MOEDA
    FROM "KOLVA_FIN.TITULO_PAGAR" T;
CREATE VIEW "KOLVA_FIN.__TITULO_PAGAR_ABERTO" AS
  SELECT T.SEQUENCIAL_TITULO_PAGAR, T.MOEDA,
         ROUND(COALESCE(T.VALOR, 0) - COALESCE(T.ABATIMENTO, 0) -
               COALESCE((SELECT SUM(V) FROM (
                           SELECT COALESCE(P.VALOR_BRUTO, 0) V FROM "KOLVA_FIN.PAGAMENTO_TITULO" P
                            WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                              AND COALESCE(P.MOEDA_PAGAMENTO, T.MOEDA) IS T.MOEDA
                           UNION ALL
                           SELECT COALESCE(F.VALOR_BRUTO, 0) FROM "KOLVA_FIN.PAGAMENTO_FATURA" F
                            WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                           UNION ALL
                           SELECT -COALESCE(E.VALOR_BRUTO, 0) FROM "KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO" E
                            WHERE E.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)), 0), 2) AS ABERTO
    FROM "KOLVA_FIN.__TITULO_PAGAR_MOEDA" T;

CREATE TRIGGER "KOLVA_FIN.__PAGAMENTO_TITULO_BI" BEFORE INSERT ON "KOLVA_FIN.PAGAMENTO_TITULO"
BEGIN
  SELECT RAISE(ABORT, 'ORA-20091: Título a pagar já liquidado ou sem saldo para este pagamento (outro usuário o pagou). Pesquise os títulos novamente.')
    FROM "KOLVA_FIN.__TITULO_PAGAR_ABERTO" A
   WHERE A.SEQUENCIAL_TITULO_PAGAR = NEW.SEQUENCIAL_TITULO_PAGAR
     AND COALESCE(NEW.MOEDA_PAGAMENTO, A.MOEDA) IS A.MOEDA AND ROUND(COALESCE(NEW.VALOR_BRUTO, 0), 2) > A.ABERTO;
END;
CREATE TRIGGER "KOLVA_FIN.__PAGAMENTO_FATURA_BI" BEFORE INSERT ON "KOLVA_FIN.PAGAMENTO_FATURA"
BEGIN
  SELECT RAISE(ABORT, 'ORA-20091: Título a pagar já liquidado ou sem saldo para este pagamento (outro usuário o pagou). Pesquise os títulos novamente.')
    FROM "KOLVA_FIN.__TITULO_PAGAR_ABERTO" A
   WHERE A.SEQUENCIAL_TITULO_PAGAR = NEW.SEQUENCIAL_TITULO_PAGAR
     AND ROUND(COALESCE(NEW.VALOR_BRUTO, 0), 2) > A.ABERTO;
END;
